import { createDecipheriv, createPrivateKey, createPublicKey, diffieHellman, hkdfSync, pbkdf2Sync } from 'node:crypto';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { enregistrerFiche, lireFiches, STRUCTURE_DEFAUT } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { photographierBase } from './outilsDeTest';
import {
  construireContenuSauvegarde,
  lireSauvegarde,
  MSG_SAUVEGARDE_INVALIDE,
  restaurerSauvegarde,
} from './sauvegarde';
import {
  changerPhraseCles,
  creerClesSauvegarde,
  scellerSauvegarde,
  verifierRelecture,
  type ClesSauvegarde,
} from './sauvegardeScellee';

const PHRASE = 'phrase-de-secours-ü';
const IT = 1000; // a low PBKDF2 count: the format carries its own
const P = 'patients_dossiers';
const INSTANT = new Date('2026-12-13T10:00:00.000Z');

/** Opens a sealed file with node:crypto only, from the documented format: the independent
 *  check that the file and the phrase are all a restore needs. */
function ouvrirAvecNode(texte: string, phrase: string): unknown {
  const f = JSON.parse(texte) as Record<string, string | number>;
  const b = (c: string) => Buffer.from(f[c] as string, 'base64');
  const gcm = (cle: Buffer, iv: Buffer, donnees: Buffer, aad?: Buffer) => {
    const d = createDecipheriv('aes-256-gcm', cle, iv);
    if (aad) d.setAAD(aad);
    d.setAuthTag(donnees.subarray(donnees.length - 16));
    return Buffer.concat([d.update(donnees.subarray(0, donnees.length - 16)), d.final()]);
  };
  const cleKdf = pbkdf2Sync(Buffer.from(phrase, 'utf8'), b('cle_privee_sel'), f.iterations as number, 32, 'sha256');
  const pkcs8 = gcm(cleKdf, b('cle_privee_iv'), b('cle_privee_chiffree'));
  const privee = createPrivateKey({ key: pkcs8, format: 'der', type: 'pkcs8' });
  const ephemere = createPublicKey({ key: rawVersSpki(b('cle_ephemere')), format: 'der', type: 'spki' });
  const secret = diffieHellman({ privateKey: privee, publicKey: ephemere });
  const info = Buffer.concat([Buffer.from('KORVAL sauvegarde scellee 2'), b('cle_ephemere'), b('cle_publique')]);
  const kek = Buffer.from(hkdfSync('sha256', secret, Buffer.alloc(0), info, 32));
  const cleFichier = gcm(kek, b('cle_iv'), b('cle_scellee'));
  const { donnees: _d, ...entete } = f;
  const aad = Buffer.from(JSON.stringify(entete), 'utf8');
  return JSON.parse(gcm(cleFichier, b('iv'), b('donnees'), aad).toString('utf8'));
}

/** An uncompressed P-256 point wrapped in the SubjectPublicKeyInfo DER header. */
function rawVersSpki(raw: Buffer): Buffer {
  const tete = Buffer.from('3059301306072a8648ce3d020106082a8648ce3d030107034200', 'hex');
  return Buffer.concat([tete, raw]);
}

let cles: ClesSauvegarde;
beforeAll(async () => {
  cles = await creerClesSauvegarde(PHRASE, INSTANT, IT);
});
beforeEach(baseVierge);

async function fichierScelle(c: ClesSauvegarde = cles) {
  await enregistrerFiche(P, { nom_complet: 'Awa Koné' }, 'proprietaire');
  const contenu = await construireContenuSauvegarde({ ...STRUCTURE_DEFAUT, nomOrganisme: 'Clinique Espoir' });
  const { octets, temoin } = await scellerSauvegarde(contenu, c, INSTANT);
  return { texte: new TextDecoder().decode(octets), octets, temoin, contenu };
}

describe('sauvegarde scellée (version 2)', () => {
  it('se relit avec la clé en mémoire, s’ouvre par Node avec la seule phrase, et se restaure', async () => {
    const { texte, octets, temoin, contenu } = await fichierScelle();
    expect(await verifierRelecture(octets, temoin)).toBe(true);
    expect(ouvrirAvecNode(texte, PHRASE)).toEqual(contenu);
    expect(texte).not.toContain('Awa');
    const lu = await lireSauvegarde(texte, PHRASE);
    expect(lu.ok && lu.apercu).toMatchObject({ structure: 'Clinique Espoir', date: contenu.exporte_le, scellee: true });
    expect(lu.ok && lu.apercu.modules.find((m) => m.fiches === 1)).toBeTruthy();
    await baseVierge();
    expect((await restaurerSauvegarde(texte, PHRASE, 'proprietaire')).ok).toBe(true);
    expect((await lireFiches(P)).map((f) => f.nom_complet)).toEqual(['Awa Koné']);
  });

  it('une autre installation (autre paire de clés) se restaure avec sa propre phrase, comme après un disque mort', async () => {
    const autres = await creerClesSauvegarde('autre-phrase-99', INSTANT, IT);
    const { texte } = await fichierScelle(autres);
    await baseVierge();
    expect((await restaurerSauvegarde(texte, PHRASE, 'proprietaire')).message).toBe(MSG_SAUVEGARDE_INVALIDE);
    expect((await restaurerSauvegarde(texte, 'autre-phrase-99', 'proprietaire')).ok).toBe(true);
  });

  it('changer la phrase ré-enveloppe la clé : les nouveaux fichiers veulent la nouvelle, les anciens gardent l’ancienne', async () => {
    const ancien = (await fichierScelle()).texte;
    await expect(changerPhraseCles(cles, 'pas-la-bonne', 'nouvelle-phrase', INSTANT)).rejects.toThrow(
      'Ancienne phrase de sauvegarde incorrecte.',
    );
    const suite = await changerPhraseCles(cles, PHRASE, 'nouvelle-phrase', INSTANT);
    expect(suite.publique).toBe(cles.publique);
    const nouveau = (await fichierScelle(suite)).texte;
    expect((await lireSauvegarde(nouveau, 'nouvelle-phrase')).ok).toBe(true);
    expect((await lireSauvegarde(nouveau, PHRASE)).ok).toBe(false);
    expect((await lireSauvegarde(ancien, PHRASE)).ok).toBe(true);
    expect((await lireSauvegarde(ancien, 'nouvelle-phrase')).ok).toBe(false);
  });

  it('refuse phrase fausse, chaque région modifiée et un fichier tronqué, sans rien changer', async () => {
    const { texte, octets, temoin } = await fichierScelle();
    const f = JSON.parse(texte) as Record<string, unknown>;
    // One changed character inside each member's value, then in the JSON structure.
    const variantes: [string, string][] = Object.keys(f).map((cle) => {
      const debut = texte.indexOf(`"${cle}": `) + cle.length + 4;
      const pos = debut + Math.floor((texte.indexOf('\n', debut) - debut) / 2);
      const c = texte[pos] === 'A' ? 'B' : texte[pos] === '0' ? '1' : 'A';
      return [cle, texte.slice(0, pos) + c + texte.slice(pos + 1)];
    });
    variantes.push(['accolade', texte.replace('{', '[')]);
    variantes.push(['tronqué', texte.slice(0, Math.floor(texte.length * 0.7))]);
    variantes.push(['tronqué dans les données', texte.slice(0, texte.length - 20) + '"\n}']);
    const photo = await photographierBase();
    for (const [region, v] of variantes) {
      expect(await restaurerSauvegarde(v, PHRASE, 'proprietaire'), region).toMatchObject({
        ok: false,
        message: MSG_SAUVEGARDE_INVALIDE,
      });
      expect(await verifierRelecture(new TextEncoder().encode(v), temoin), region).toBe(false);
    }
    expect(await restaurerSauvegarde(texte, 'mauvaise-phrase', 'proprietaire')).toMatchObject({
      ok: false,
      message: MSG_SAUVEGARDE_INVALIDE,
    });
    expect(await photographierBase()).toEqual(photo);
    expect(await verifierRelecture(octets, temoin)).toBe(true);
  });
});
