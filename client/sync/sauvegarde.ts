// Encrypted backup: the content (identity and every module table as stored), its file
// (PBKDF2-HMAC-SHA-256 key, AES-256-GCM payload, byte arrays written one value per line),
// export through enregistrerFichier and restore through restaurerTables. A restore checks the
// whole decrypted content before the first write, so a refused file changes nothing.
import { estObjet } from '../model/valeurs';
import { DEFINITIONS_FICHES, IDENTITE, MODULES } from '../model/catalogue';
import { instantIso } from '../model/dates';
import { chiffrerAesGcm, dechiffrerAesGcm, deriverCleAes256, octetsAleatoires } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { lireFiches, pendantOperation, restaurerTables, type ResultatRestauration, type Structure } from '../store';
import {
  cederLaMain,
  concatener,
  enMegaOctets,
  extraireTableauOctets,
  jsonCompactParMembre,
  octetsDepuisTableau,
  octetsTableauIndente,
  TAILLE_MAX_FICHIER,
  type SuiviEtape,
} from './format';
import { livrerFichier } from './livraison';
import { ouvrirSauvegardeScellee, VERSION_SCELLEE } from './sauvegardeScellee';
import { defautDesFiches } from './validation';

import {
  etapeDerivation,
  ITERATIONS_SAUVEGARDE,
  LONGUEUR_MIN_PHRASE,
  MSG_ECHEC_SAUVEGARDE,
  MSG_PHRASE_COURTE,
  MSG_PHRASE_COURTE_FONCTION,
  MSG_SAUVEGARDE_INVALIDE,
} from './constantesSauvegarde';

export * from './constantesSauvegarde';

/** The plaintext: identity, then one array per module table in catalogue order. */
export interface ContenuSauvegarde {
  application: string;
  exporte_le: string;
  structure: Structure;
  [table: string]: unknown;
}

/** The file object whose byte members are kept as bytes until written. */
export interface SauvegardeChiffree {
  version: 1;
  algorithme: 'AES-256-GCM';
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
}

const encodeur = new TextEncoder();

/** "snt-sauvegarde-{ms}.korval.json". */
export const nomFichierSauvegarde = (ms: number): string =>
  `${IDENTITE.prefixeProduit.toLowerCase()}-sauvegarde-${ms}.korval.json`;

/**
 * Encrypts the content written as compact JSON under a key derived from the phrase. Rejects
 * a phrase under 6 characters before any work.
 */
export async function chiffrerSauvegarde(
  contenu: unknown,
  phrase: string,
  iterations = ITERATIONS_SAUVEGARDE,
  etape: SuiviEtape = () => {},
): Promise<SauvegardeChiffree> {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(MSG_PHRASE_COURTE_FONCTION);
  const sel = octetsAleatoires(16);
  const iv = octetsAleatoires(12);
  etape('Préparation des données…');
  const clair = encodeur.encode(await jsonCompactParMembre(contenu));
  await cederLaMain();
  etape(etapeDerivation(iterations));
  const cle = await deriverCleAes256(phrase, sel, iterations);
  etape('Chiffrement AES-256-GCM…');
  const donnees = await chiffrerAesGcm(cle, iv, clair);
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees };
}

/** The file's bytes: two-space JSON in ASCII, each byte value on a line of its own. */
async function octetsFichierSauvegarde(s: SauvegardeChiffree): Promise<Uint8Array> {
  const texte = (t: string) => new TextEncoder().encode(t);
  const tete = JSON.stringify(
    { version: s.version, algorithme: s.algorithme, kdf: s.kdf, iterations: s.iterations },
    null,
    2,
  ).slice(0, -2); // without the closing "\n}"
  return concatener([
    texte(`${tete},\n  "sel": `),
    await octetsTableauIndente(s.sel, 1),
    texte(',\n  "iv": '),
    await octetsTableauIndente(s.iv, 1),
    texte(',\n  "donnees": '),
    await octetsTableauIndente(s.donnees, 1),
    texte('\n}'),
  ]);
}

export async function texteFichierSauvegarde(s: SauvegardeChiffree): Promise<string> {
  return new TextDecoder().decode(await octetsFichierSauvegarde(s));
}

/**
 * Parses a backup file's text. The byte array `donnees` (millions of values) is read
 * straight into bytes when the text allows it; any other shape goes through JSON.parse.
 */
async function lireFichierSauvegarde(texte: string): Promise<unknown> {
  const extrait = await extraireTableauOctets(texte, 'donnees');
  if (extrait) {
    try {
      const reste: unknown = JSON.parse(extrait.reste);
      if (estObjet(reste) && Array.isArray(reste.donnees) && reste.donnees.length === 0) {
        return { ...reste, donnees: extrait.octets };
      }
    } catch {
      /* not that shape after all: the full parse below decides */
    }
  }
  return JSON.parse(texte);
}

/**
 * Decrypts a parsed backup file and returns its content parsed from JSON. `iterations`
 * missing or 0 means 600 000. Rejects on anything but a backup this phrase opens: wrong
 * phrase, any changed byte (the tag does not verify), missing or malformed members, a
 * plaintext that is not JSON, or a file from a newer format version.
 */
export async function dechiffrerSauvegarde(
  fichier: unknown,
  phrase: string,
  etape: SuiviEtape = () => {},
): Promise<unknown> {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_MIN_PHRASE) throw new Error(MSG_PHRASE_COURTE_FONCTION);
  if (!estObjet(fichier)) throw new Error('Ce fichier n’est pas une sauvegarde.');
  // The format has had one version: a higher number is a file this program cannot know.
  if (typeof fichier.version === 'number' && fichier.version > 1)
    throw new Error('Sauvegarde d’une version plus récente de l’application.');
  const brut = fichier.iterations;
  const iterations = brut === undefined || brut === null || brut === 0 ? ITERATIONS_SAUVEGARDE : brut;
  // A file may not choose an absurd cost: past ten times the written count it would hold the
  // page for minutes before failing.
  if (typeof iterations !== 'number' || !Number.isInteger(iterations) || iterations < 1 || iterations > 6_000_000)
    throw new Error('Nombre d’itérations invalide.');
  const sel = octetsDepuisTableau(fichier.sel);
  const iv = octetsDepuisTableau(fichier.iv, 12);
  if (!sel || sel.length === 0 || !iv) throw new Error('Sel ou vecteur d’initialisation invalide.');
  etape('Lecture des données chiffrées…');
  const donnees = octetsDepuisTableau(fichier.donnees);
  if (!donnees) throw new Error('Données chiffrées invalides.');
  etape(etapeDerivation(iterations));
  const cle = await deriverCleAes256(phrase, sel, iterations);
  etape('Déchiffrement AES-256-GCM…');
  const clair = await dechiffrerAesGcm(cle, iv, donnees);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** The content of this device now: identity as held on screen, every module table whole. */
export async function construireContenuSauvegarde(structure: Structure): Promise<ContenuSauvegarde> {
  const contenu: ContenuSauvegarde = {
    application: IDENTITE.identifiantPaquet,
    exporte_le: instantIso(maintenant()),
    structure,
  };
  for (const module of DEFINITIONS_FICHES) contenu[module.table] = await lireFiches(module.table);
  return contenu;
}

/** Why a decrypted content cannot be restored, or null. Pauses between tables. */
async function defautDuContenu(contenu: unknown): Promise<string | null> {
  if (!estObjet(contenu)) return 'contenu illisible';
  if (contenu.application !== undefined && contenu.application !== IDENTITE.identifiantPaquet)
    return 'sauvegarde d’une autre application';
  if (contenu.structure !== undefined && !estObjet(contenu.structure)) return 'identité illisible';
  for (const [cle, valeur] of Object.entries(contenu)) {
    if (cle === 'application' || cle === 'exporte_le' || cle === 'structure') continue;
    const defaut = defautDesFiches(cle, valeur);
    if (defaut) return defaut;
    await cederLaMain();
  }
  return null;
}

export type ResultatAction = { ok: true; message: string } | { ok: false; message: string };

/** Export as the dialog runs it: build, encrypt, deliver. Never throws. */
export async function exporterSauvegarde(
  structure: Structure,
  phrase: string,
  etape: SuiviEtape = () => {},
): Promise<ResultatAction & { livre?: boolean }> {
  if (phrase.length < LONGUEUR_MIN_PHRASE) return { ok: false, message: MSG_PHRASE_COURTE };
  try {
    etape('Lecture des fiches…');
    const contenu = await construireContenuSauvegarde(structure);
    const chiffree = await chiffrerSauvegarde(contenu, phrase, ITERATIONS_SAUVEGARDE, etape);
    etape('Écriture du fichier…');
    const octets = await octetsFichierSauvegarde(chiffree);
    // A file the restore would refuse is no backup: say so instead of delivering it.
    if (octets.length > TAILLE_MAX_FICHIER) {
      return {
        ok: false,
        message: `La sauvegarde ferait ${enMegaOctets(octets.length)} Mo, au-delà des ${enMegaOctets(
          TAILLE_MAX_FICHIER,
        )} Mo qu'une restauration accepte : elle n'a pas été enregistrée.`,
      };
    }
    const remise = await livrerFichier(nomFichierSauvegarde(maintenant().getTime()), 'application/json', octets);
    // Delivered or not, the dialog closes: the saving routine's message says what happened.
    return remise.ok
      ? { ok: true, livre: true, message: `Sauvegarde chiffrée AES-256-GCM créée. ${remise.message}` }
      : { ok: true, livre: false, message: remise.message };
  } catch (e) {
    return { ok: false, message: e instanceof Error && e.message ? e.message : MSG_ECHEC_SAUVEGARDE };
  }
}

export interface ResultatRestaurationSauvegarde {
  ok: boolean;
  message: string;
  resultat?: ResultatRestauration;
}

/** What a decrypted file holds, shown before anything is replaced. */
export interface ApercuSauvegarde {
  structure: string;
  date: string;
  scellee: boolean;
  modules: { libelle: string; fiches: number }[];
}

export type LectureSauvegarde =
  { ok: true; contenu: Record<string, unknown>; apercu: ApercuSauvegarde } | { ok: false; message: string };

/**
 * Reads a backup file of either version with the phrase and checks its whole content; nothing
 * is written. Version 2 (sealed) files are opened through their wrapped private key.
 */
export async function lireSauvegarde(
  texte: string,
  phrase: string,
  etape: SuiviEtape = () => {},
): Promise<LectureSauvegarde> {
  if (phrase.length < LONGUEUR_MIN_PHRASE) return { ok: false, message: MSG_PHRASE_COURTE };
  const refus = { ok: false as const, message: MSG_SAUVEGARDE_INVALIDE };
  if (typeof texte !== 'string' || texte.length > TAILLE_MAX_FICHIER) return refus;
  let contenu: unknown;
  let scellee: boolean;
  try {
    etape('Lecture du fichier…');
    await cederLaMain();
    const fichier = await lireFichierSauvegarde(texte);
    scellee = estObjet(fichier) && fichier.version === VERSION_SCELLEE;
    contenu = scellee
      ? await ouvrirSauvegardeScellee(fichier, phrase, etape)
      : await dechiffrerSauvegarde(fichier, phrase, etape);
  } catch {
    return refus;
  }
  if (await defautDuContenu(contenu)) return refus;
  const c = contenu as Record<string, unknown>;
  const structure =
    estObjet(c.structure) && typeof c.structure.nomOrganisme === 'string' ? c.structure.nomOrganisme : '';
  return {
    ok: true,
    contenu: c,
    apercu: {
      structure,
      date: typeof c.exporte_le === 'string' ? c.exporte_le : '',
      scellee,
      modules: MODULES.filter((m) => Array.isArray(c[m.table])).map((m) => ({
        libelle: m.nom,
        fiches: (c[m.table] as unknown[]).length,
      })),
    },
  };
}

/** Replaces the tables by a content lireSauvegarde accepted. Marked as a restore, so no
 *  automatic backup reads the tables half-written. */
export async function appliquerSauvegarde(
  contenu: Record<string, unknown>,
  utilisateur: string,
  etape: SuiviEtape = () => {},
): Promise<ResultatRestaurationSauvegarde> {
  return pendantOperation('une restauration', async () => {
    try {
      etape('Restauration des tables…');
      const resultat = await restaurerTables(contenu, utilisateur);
      return {
        ok: true,
        resultat,
        message: `Sauvegarde restaurée : ${resultat.tablesRestaurees} module(s), ${resultat.lignesRestaurees} fiche(s).`,
      };
    } catch {
      return { ok: false, message: MSG_SAUVEGARDE_INVALIDE };
    }
  });
}

/** Restore in one go (read, check, replace). Every failure gives the invalid-file message;
 *  before the first write it also means the store is untouched. */
export async function restaurerSauvegarde(
  texte: string,
  phrase: string,
  utilisateur: string,
  etape: SuiviEtape = () => {},
): Promise<ResultatRestaurationSauvegarde> {
  const lu = await lireSauvegarde(texte, phrase, etape);
  if (!lu.ok) return lu;
  return appliquerSauvegarde(lu.contenu, utilisateur, etape);
}
