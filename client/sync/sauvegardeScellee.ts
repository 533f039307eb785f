// Sealed backups (backup file version 2, described in docs/sauvegarde-scellee.md): the
// manual backup's content encrypted under a fresh AES-256-GCM key, that key sealed to the
// installation's public key, and the private key itself inside the file, wrapped under the
// backup phrase (PBKDF2-SHA-256 600 000). No phrase is needed to write one; the file and the
// phrase alone open it. Every header member is bound to the payload as associated data.
import { estObjet } from '../model/valeurs';
import { IDENTITE } from '../model/catalogue';
import { instantIso } from '../model/dates';
import { chiffrerAesGcm, dechiffrerAesGcm, deriverCleAes256, octetsAleatoires } from '../platform/crypto';
import {
  aesGcmAvecEntete,
  descellerCle,
  empreinteSha256,
  genererPaireScellement,
  scellerCle,
} from '../platform/scellement';
import { depuisBase64, versBase64 } from './base64';
import { cederLaMain, concatener, jsonCompactParMembre, octetsEnBase64, type SuiviEtape } from './format';
import { etapeDerivation, ITERATIONS_SAUVEGARDE, LONGUEUR_MIN_PHRASE, MSG_PHRASE_COURTE } from './constantesSauvegarde';

export const VERSION_SCELLEE = 2;
export const SCELLEMENT = 'ECDH-P256-HKDF-SHA256-AES-256-GCM';
const INFO_HKDF = new TextEncoder().encode('KORVAL sauvegarde scellee 2');

/** The key material kept in the store: the public key and the private key wrapped under the
 *  phrase. Byte members in base64. */
export interface ClesSauvegarde {
  version: 1;
  cle_id: string;
  publique: string;
  iterations: number;
  sel: string;
  iv: string;
  privee_chiffree: string;
  cree_le: string;
  phrase_changee_le: string;
}

/** The members of a sealed file before `donnees`, in the order they are written. */
export interface EnteteScellee {
  version: 2;
  application: string;
  cree_le: string;
  cle_id: string;
  algorithme: 'AES-256-GCM';
  scellement: typeof SCELLEMENT;
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  cle_publique: string;
  cle_privee_sel: string;
  cle_privee_iv: string;
  cle_privee_chiffree: string;
  cle_ephemere: string;
  cle_iv: string;
  cle_scellee: string;
  iv: string;
}

const ORDRE_ENTETE: (keyof EnteteScellee)[] = [
  'version',
  'application',
  'cree_le',
  'cle_id',
  'algorithme',
  'scellement',
  'kdf',
  'iterations',
  'cle_publique',
  'cle_privee_sel',
  'cle_privee_iv',
  'cle_privee_chiffree',
  'cle_ephemere',
  'cle_iv',
  'cle_scellee',
  'iv',
];

const texte = (t: string) => new TextEncoder().encode(t);

/** The associated data: the header as compact JSON, members in the written order. */
export const donneesAssociees = (e: EnteteScellee): Uint8Array =>
  texte(JSON.stringify(Object.fromEntries(ORDRE_ENTETE.map((c) => [c, e[c]]))));

const hex = (o: Uint8Array) => Array.from(o, (b) => b.toString(16).padStart(2, '0')).join('');

/** A new key pair for this installation, its private key wrapped under the phrase. */
export async function creerClesSauvegarde(phrase: string, instant: Date, iterations = ITERATIONS_SAUVEGARDE) {
  if (phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(MSG_PHRASE_COURTE);
  const paire = await genererPaireScellement();
  const cle_id = hex((await empreinteSha256(paire.publique)).subarray(0, 4));
  const enveloppe = await envelopperPrivee(paire.privee, phrase, iterations);
  const quand = instantIso(instant);
  const cles: ClesSauvegarde = {
    version: 1,
    cle_id,
    publique: versBase64(paire.publique),
    iterations,
    ...enveloppe,
    cree_le: quand,
    phrase_changee_le: quand,
  };
  return cles;
}

async function envelopperPrivee(privee: Uint8Array, phrase: string, iterations: number) {
  const sel = octetsAleatoires(16);
  const iv = octetsAleatoires(12);
  const cle = await deriverCleAes256(phrase, sel, iterations);
  return {
    sel: versBase64(sel),
    iv: versBase64(iv),
    privee_chiffree: versBase64(await chiffrerAesGcm(cle, iv, privee)),
  };
}

/** The PKCS#8 private key, or a rejection when the phrase (or the wrapped key) is wrong. */
async function ouvrirPrivee(sel: unknown, iv: unknown, chiffree: unknown, phrase: string, iterations: number) {
  const s = depuisBase64(sel);
  const v = depuisBase64(iv);
  const c = depuisBase64(chiffree);
  if (!s || s.length !== 16 || !v || v.length !== 12 || !c) throw new Error('Clé privée illisible.');
  return dechiffrerAesGcm(await deriverCleAes256(phrase, s, iterations), v, c);
}

/** Re-wraps the same private key under a new phrase. Files already written keep the old one. */
export async function changerPhraseCles(cles: ClesSauvegarde, ancienne: string, nouvelle: string, instant: Date) {
  if (nouvelle.length < LONGUEUR_MIN_PHRASE) throw new Error(MSG_PHRASE_COURTE);
  let privee: Uint8Array;
  try {
    privee = await ouvrirPrivee(cles.sel, cles.iv, cles.privee_chiffree, ancienne, cles.iterations);
  } catch {
    throw new Error('Ancienne phrase de sauvegarde incorrecte.');
  }
  const enveloppe = await envelopperPrivee(privee, nouvelle, cles.iterations);
  const suite: ClesSauvegarde = { ...cles, ...enveloppe, phrase_changee_le: instantIso(instant) };
  return suite;
}

/** What a written file must give back when read: the file key still in memory and the
 *  SHA-256 of the plaintext. */
export interface Temoin {
  cle: Uint8Array;
  empreinte: Uint8Array;
  entete: EnteteScellee;
}

/**
 * Seals a content (the manual backup's, built by the caller) into the file's bytes: JSON,
 * two-space indentation, one member a line, `donnees` last.
 */
export async function scellerSauvegarde(
  contenu: unknown,
  cles: ClesSauvegarde,
  instant: Date,
  etape: SuiviEtape = () => {},
): Promise<{ octets: Uint8Array; temoin: Temoin }> {
  etape('Préparation des données…');
  const clair = texte(await jsonCompactParMembre(contenu));
  await cederLaMain();
  const publique = depuisBase64(cles.publique);
  if (!publique) throw new Error('Clé publique de sauvegarde illisible.');
  const cleFichier = octetsAleatoires(32);
  const iv = octetsAleatoires(12);
  etape('Scellement de la clé du fichier…');
  const scelle = await scellerCle(publique, cleFichier, INFO_HKDF);
  const entete: EnteteScellee = {
    version: 2,
    application: IDENTITE.identifiantPaquet,
    cree_le: instantIso(instant),
    cle_id: cles.cle_id,
    algorithme: 'AES-256-GCM',
    scellement: SCELLEMENT,
    kdf: 'PBKDF2-SHA-256',
    iterations: cles.iterations,
    cle_publique: cles.publique,
    cle_privee_sel: cles.sel,
    cle_privee_iv: cles.iv,
    cle_privee_chiffree: cles.privee_chiffree,
    cle_ephemere: versBase64(scelle.ephemere),
    cle_iv: versBase64(scelle.iv),
    cle_scellee: versBase64(scelle.scellee),
    iv: versBase64(iv),
  };
  etape('Chiffrement AES-256-GCM…');
  const donnees = await aesGcmAvecEntete('chiffrer', cleFichier, iv, clair, donneesAssociees(entete));
  const empreinte = await empreinteSha256(clair);
  const tete = JSON.stringify(Object.fromEntries(ORDRE_ENTETE.map((c) => [c, entete[c]])), null, 2).slice(0, -2);
  const octets = concatener([texte(`${tete},\n  "donnees": "`), texte(await octetsEnBase64(donnees)), texte('"\n}')]);
  return { octets, temoin: { cle: cleFichier, empreinte, entete } };
}

/** The checked header of a parsed file, or null when it is not a sealed file of this format. */
export function enteteScellee(fichier: unknown): EnteteScellee | null {
  if (!estObjet(fichier) || fichier.version !== VERSION_SCELLEE) return null;
  const f = fichier as Record<string, unknown>;
  if (f.application !== IDENTITE.identifiantPaquet || f.algorithme !== 'AES-256-GCM') return null;
  if (f.scellement !== SCELLEMENT || f.kdf !== 'PBKDF2-SHA-256') return null;
  const it = f.iterations;
  if (typeof it !== 'number' || !Number.isInteger(it) || it < 1 || it > 6_000_000) return null;
  for (const c of ORDRE_ENTETE) if (c !== 'version' && c !== 'iterations' && typeof f[c] !== 'string') return null;
  return Object.fromEntries(ORDRE_ENTETE.map((c) => [c, f[c]])) as unknown as EnteteScellee;
}

/** Reads back a written file with the key in memory: true when it decrypts to the same
 *  plaintext. Needs no phrase. */
export async function verifierRelecture(octets: Uint8Array, temoin: Temoin): Promise<boolean> {
  try {
    const fichier: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(octets));
    const entete = enteteScellee(fichier);
    if (!entete || JSON.stringify(entete) !== JSON.stringify(temoin.entete)) return false;
    const iv = depuisBase64(entete.iv);
    const donnees = depuisBase64((fichier as { donnees?: unknown }).donnees);
    if (!iv || iv.length !== 12 || !donnees) return false;
    const clair = await aesGcmAvecEntete('dechiffrer', temoin.cle, iv, donnees, donneesAssociees(entete));
    const empreinte = await empreinteSha256(clair);
    return empreinte.length === temoin.empreinte.length && empreinte.every((b, i) => b === temoin.empreinte[i]);
  } catch {
    return false;
  }
}

/**
 * Opens a parsed sealed file with the phrase: unwraps the private key, unseals the file key,
 * decrypts and parses the content. Rejects on a wrong phrase and on any changed byte.
 */
export async function ouvrirSauvegardeScellee(
  fichier: unknown,
  phrase: string,
  etape: SuiviEtape = () => {},
): Promise<unknown> {
  const entete = enteteScellee(fichier);
  if (!entete) throw new Error('Ce fichier n’est pas une sauvegarde scellée lisible.');
  const octets = (c: keyof EnteteScellee, n?: number) => {
    const o = depuisBase64(entete[c]);
    if (!o || (n !== undefined && o.length !== n)) throw new Error('Membre illisible : ' + c);
    return o;
  };
  const publique = octets('cle_publique', 65);
  const iv = octets('iv', 12);
  const donnees = depuisBase64((fichier as { donnees?: unknown }).donnees);
  if (!donnees) throw new Error('Données chiffrées illisibles.');
  etape(etapeDerivation(entete.iterations));
  const privee = await ouvrirPrivee(
    entete.cle_privee_sel,
    entete.cle_privee_iv,
    entete.cle_privee_chiffree,
    phrase,
    entete.iterations,
  );
  etape('Ouverture de la clé du fichier…');
  const cle = await descellerCle(
    privee,
    publique,
    { ephemere: octets('cle_ephemere', 65), iv: octets('cle_iv', 12), scellee: octets('cle_scellee') },
    INFO_HKDF,
  );
  etape('Déchiffrement AES-256-GCM…');
  const clair = await aesGcmAvecEntete('dechiffrer', cle, iv, donnees, donneesAssociees(entete));
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}
