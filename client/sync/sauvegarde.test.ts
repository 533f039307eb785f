import { beforeEach, describe, expect, it, vi } from 'vitest';
import { MODULES, TABLES_FICHES } from '../model/catalogue';
import { enregistrerFiche, chargerExemples, lireFiches, lireJournal, lireStructure, supprimerFiches } from '../store';
import { ecrireStructure, STRUCTURE_DEFAUT } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { CLE_EPOQUE_TABLES } from '../store/premierEcranConserve';
import { ecrireCompte } from '../store';
import {
  chiffrerSauvegarde,
  construireContenuSauvegarde,
  dechiffrerSauvegarde,
  etapeDerivation,
  MSG_PHRASE_COURTE,
  MSG_PHRASE_COURTE_FONCTION,
  MSG_SAUVEGARDE_INVALIDE,
  nomFichierSauvegarde,
  restaurerSauvegarde,
  texteFichierSauvegarde,
  type SauvegardeChiffree,
} from './sauvegarde';
import { exporterSauvegarde } from './sauvegarde';
import { TAILLE_MAX_FICHIER } from './format';
import { dechiffrerAvecNode, photographierBase } from './outilsDeTest';

const PHRASE = 'phrase-secrète-ü';
const P = 'patients_dossiers';

beforeEach(baseVierge);

/** A file whose PBKDF2 count is low enough for tests that need many of them. */
async function fichierRapide(contenu: unknown, phrase = PHRASE, iterations = 1000): Promise<string> {
  return texteFichierSauvegarde(await chiffrerSauvegarde(contenu, phrase, iterations));
}

function enObjet(s: SauvegardeChiffree) {
  return { ...s, sel: [...s.sel], iv: [...s.iv], donnees: [...s.donnees] };
}

describe('fichier de sauvegarde', () => {
  it('écrit exactement le JSON indenté de deux espaces, membres dans l’ordre, un octet par ligne', async () => {
    const s = await chiffrerSauvegarde({ a: 'é' }, PHRASE, 10);
    const texte = await texteFichierSauvegarde(s);
    expect(texte).toBe(JSON.stringify(enObjet(s), null, 2));
    expect(Object.keys(JSON.parse(texte))).toEqual([
      'version',
      'algorithme',
      'kdf',
      'iterations',
      'sel',
      'iv',
      'donnees',
    ]);
    expect(s).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 10 });
    expect([s.sel.length, s.iv.length, s.donnees.length]).toEqual([16, 12, JSON.stringify({ a: 'é' }).length + 1 + 16]);
    expect(nomFichierSauvegarde(1765600000123)).toBe('snt-sauvegarde-1765600000123.korval.json');
  });

  it('tableau vide et grand tableau gardent la forme de JSON.stringify', async () => {
    const grand = new Uint8Array(70_000).map((_, i) => (i * 7) % 256);
    const s = {
      version: 1,
      algorithme: 'AES-256-GCM',
      kdf: 'PBKDF2-SHA-256',
      iterations: 1,
      sel: new Uint8Array(0),
      iv: new Uint8Array(12),
      donnees: grand,
    } as const;
    expect(await texteFichierSauvegarde(s)).toBe(JSON.stringify(enObjet(s), null, 2));
  });

  it('la ligne de progression dit le nombre d’itérations du fichier, pas un nombre écrit d’avance', async () => {
    const etapes: string[] = [];
    const s = await chiffrerSauvegarde({ x: 1 }, PHRASE, 1234, (e) => etapes.push(e));
    await dechiffrerSauvegarde({ ...s, iterations: 1234 }, PHRASE, (e) => etapes.push(e));
    await dechiffrerSauvegarde(await chiffrerSauvegarde({ x: 1 }, PHRASE, 7), PHRASE, (e) => etapes.push(e));
    expect(etapes.filter((e) => e.startsWith('Dérivation'))).toEqual([
      'Dérivation de la clé (PBKDF2 1 234 itérations)…',
      'Dérivation de la clé (PBKDF2 1 234 itérations)…',
      'Dérivation de la clé (PBKDF2 7 itérations)…',
    ]);
    expect(etapeDerivation(600000)).toBe('Dérivation de la clé (PBKDF2 600 000 itérations)…');
  });

  it('deux exports des mêmes données avec la même phrase diffèrent en sel, IV et chiffré', async () => {
    const [a, b] = [await chiffrerSauvegarde({ x: 1 }, PHRASE, 10), await chiffrerSauvegarde({ x: 1 }, PHRASE, 10)];
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
  });

  it.each([
    ['WebCrypto', false],
    ['JavaScript seul (page non sécurisée)', true],
  ])('chemin %s : Node (module crypto) déchiffre ce qui est produit, et inversement', async (_nom, sansSubtle) => {
    if (sansSubtle) {
      const reel = globalThis.crypto;
      vi.stubGlobal('crypto', {
        getRandomValues: <T extends ArrayBufferView>(a: T) => reel.getRandomValues(a as never),
      });
    }
    try {
      const contenu = { application: 'com.korval.santelia', texte: 'Séance 😀', n: [1, 2, 3] };
      const fichier = JSON.parse(await fichierRapide(contenu, PHRASE, 2000));
      expect(dechiffrerAvecNode(fichier, PHRASE)).toEqual(contenu);
      expect(await dechiffrerSauvegarde(fichier, PHRASE)).toEqual(contenu);
      await expect(dechiffrerSauvegarde(fichier, PHRASE + 'x')).rejects.toThrow();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('une phrase de 5 caractères est refusée avant tout travail, 6 sont acceptés', async () => {
    await expect(chiffrerSauvegarde({}, '12345')).rejects.toThrow(MSG_PHRASE_COURTE_FONCTION);
    expect(await exporterSauvegarde(STRUCTURE_DEFAUT, '12345')).toEqual({ ok: false, message: MSG_PHRASE_COURTE });
    expect(await restaurerSauvegarde('{}', '12345', 'proprio')).toEqual({ ok: false, message: MSG_PHRASE_COURTE });
    const s = await chiffrerSauvegarde({ ok: true }, '123456', 5);
    expect(await dechiffrerSauvegarde(enObjet(s), '123456')).toEqual({ ok: true });
  });

  it('sans membre iterations (ou 0), le fichier est lu avec 600 000 tours', async () => {
    const fichier = enObjet(await chiffrerSauvegarde({ lu: 'oui' }, PHRASE));
    expect(fichier.iterations).toBe(600000);
    const { iterations: _retire, ...sans } = fichier;
    expect(await dechiffrerSauvegarde(sans, PHRASE)).toEqual({ lu: 'oui' });
    expect(await dechiffrerSauvegarde({ ...fichier, iterations: 0 }, PHRASE)).toEqual({ lu: 'oui' });
    // the same file claiming another count does not open: the count really is used
    await expect(dechiffrerSauvegarde({ ...fichier, iterations: 1000 }, PHRASE)).rejects.toThrow();
  });
});

describe('restauration', () => {
  async function peupler() {
    await chargerExemples('proprio');
    await enregistrerFiche(P, { id: 'formation-1', nom_complet: 'Stagiaire' }, 'proprio', true);
    await enregistrerFiche(P, { id: 'reel-1', nom_complet: 'Awa Ngoma' }, 'proprio');
    await supprimerFiches('stock_pharmacie', ['ex-module4-1'], 'proprio');
    await ecrireCompte({
      id: 'c1',
      identifiant: 'proprio',
      nom_affiche: 'P',
      nom_complet: 'P',
      role: 'proprietaire',
      sel_hex: '00',
      pin_hash_hex: '00',
      actif: true,
      cree_le: '2026-01-01T00:00:00.000Z',
    });
  }

  it('rend les mêmes fiches (ids, versions, exemples, formation) et remplace ce qui était là ; comptes, suppressions et journal intacts sauf une entrée', async () => {
    await peupler();
    const structure = { ...STRUCTURE_DEFAUT, nomOrganisme: 'Clinique du Fleuve (non enregistré)' };
    const contenu = await construireContenuSauvegarde(structure);
    expect(Object.keys(contenu)).toEqual(['application', 'exporte_le', 'structure', ...TABLES_FICHES]);
    const avant = await photographierBase();
    const texte = await texteFichierSauvegarde(await chiffrerSauvegarde(contenu, PHRASE));

    // the device then changes: a new record, an edit, a different identity
    await enregistrerFiche(P, { id: 'apres', nom_complet: 'Arrivé après' }, 'proprio');
    await enregistrerFiche(P, { id: 'reel-1', nom_complet: 'Modifiée' }, 'proprio');
    await ecrireStructure({ ...STRUCTURE_DEFAUT, nomOrganisme: 'Autre' });

    const r = await restaurerSauvegarde(texte, PHRASE, 'proprio');
    expect(r).toMatchObject({ ok: true, message: 'Sauvegarde restaurée : 5 module(s), 16 fiche(s).' });
    expect(r.resultat?.structure?.nomOrganisme).toBe('Clinique du Fleuve (non enregistré)');
    const apres = await photographierBase();
    for (const m of MODULES) expect(apres[m.table]).toEqual(avant[m.table]);
    expect(apres.comptes).toEqual(avant.comptes);
    // Meta as it was, but for the epoch a restore renews so that no kept first screenful outlives it.
    const sansEpoque = (meta: unknown[] | undefined) =>
      (meta ?? []).filter((e) => (e as { cle?: unknown }).cle !== CLE_EPOQUE_TABLES);
    expect(sansEpoque(apres.meta)).toEqual(sansEpoque(avant.meta));
    const epoque = (meta: unknown[] | undefined) =>
      meta?.find((e) => (e as { cle?: unknown }).cle === CLE_EPOQUE_TABLES);
    expect(epoque(apres.meta)).not.toEqual(epoque(avant.meta));
    const journal = await lireJournal();
    expect(journal.at(-1)).toMatchObject({
      action: 'RESTAURATION_SAUVEGARDE',
      cible: 'base_locale',
      details: 'tables=5;lignes=16',
    });
    expect((await lireStructure()).nomOrganisme).toBe('Clinique du Fleuve (non enregistré)');
  });

  it('une table absente du contenu garde ce qu’elle avait', async () => {
    await peupler();
    const texte = await fichierRapide({ application: 'com.korval.santelia', patients_dossiers: [] });
    const stock = await lireFiches('stock_pharmacie');
    expect(await restaurerSauvegarde(texte, PHRASE, 'proprio')).toMatchObject({
      ok: true,
      message: 'Sauvegarde restaurée : 1 module(s), 0 fiche(s).',
    });
    expect(await lireFiches(P)).toEqual([]);
    expect(await lireFiches('stock_pharmacie')).toEqual(stock);
  });

  // Each case: a file that must be refused with the invalid-file message and leave every
  // table of the database as it was.
  const contenuValide = () => ({
    application: 'com.korval.santelia',
    exporte_le: '2026-01-01T00:00:00.000Z',
    structure: {},
    patients_dossiers: [{ id: 'x1', nom_complet: 'Nouveau' }],
  });
  const modifierOctet = (membre: 'donnees' | 'iv', position: (n: number) => number) => async () => {
    const f = JSON.parse(await fichierRapide(contenuValide()));
    const i = position(f[membre].length);
    f[membre][i] = (f[membre][i] + 1) % 256;
    return JSON.stringify(f, null, 2);
  };
  const chiffrer = (contenu: unknown) => () => fichierRapide(contenu);
  const cas: [string, () => Promise<string>, string?][] = [
    ['premier octet de donnees changé', modifierOctet('donnees', () => 0)],
    ['octet du milieu de donnees changé', modifierOctet('donnees', (n) => n >> 1)],
    ['dernier octet (étiquette) changé', modifierOctet('donnees', (n) => n - 1)],
    ['octet de l’IV changé', modifierOctet('iv', () => 5)],
    ['mauvaise phrase', () => fichierRapide(contenuValide(), 'une-autre-phrase')],
    ['texte qui n’est pas du JSON', async () => 'ceci n’est pas une sauvegarde'],
    ['fichier tronqué', async () => (await fichierRapide(contenuValide())).slice(0, 300)],
    ['JSON d’une autre forme', async () => JSON.stringify([1, 2, 3])],
    [
      'paquet de synchronisation au lieu d’une sauvegarde',
      async () => JSON.stringify({ version_format: 1, tables: { patients_dossiers: [] }, tombstones: [] }, null, 2),
    ],
    [
      'octets hors 0–255',
      async () => {
        const f = JSON.parse(await fichierRapide(contenuValide()));
        f.donnees[3] = 300;
        return JSON.stringify(f);
      },
    ],
    [
      'version plus récente du format',
      async () => {
        const f = JSON.parse(await fichierRapide(contenuValide()));
        f.version = 2;
        return JSON.stringify(f);
      },
    ],
    [
      'coût PBKDF2 démesuré',
      async () => {
        const f = JSON.parse(await fichierRapide(contenuValide()));
        f.iterations = 1e12;
        return JSON.stringify(f);
      },
    ],
    [
      'contenu chiffré qui n’est pas du JSON',
      async () => texteFichierSauvegarde(await chiffrerSauvegarde('pas un objet', PHRASE, 1000)),
    ],
    ['table inconnue', chiffrer({ ...contenuValide(), clients_secrets: [] })],
    ['champ inconnu', chiffrer({ ...contenuValide(), patients_dossiers: [{ id: 'x1', champ_pirate: 1 }] })],
    ['fiche sans identifiant', chiffrer({ ...contenuValide(), stock_pharmacie: [{ designation: 'x' }] })],
    ['table qui n’est pas une liste', chiffrer({ ...contenuValide(), stock_pharmacie: { id: 'a' } })],
    ['identifiant en double', chiffrer({ ...contenuValide(), patients_dossiers: [{ id: 'a' }, { id: 'a' }] })],
    ['autre application', chiffrer({ ...contenuValide(), application: 'com.autre.app' })],
    ['identité qui n’est pas un objet', chiffrer({ ...contenuValide(), structure: 'Clinique' })],
  ];

  it.each(cas)('%s : message de fichier invalide, base inchangée', async (_nom, fabriquer) => {
    await peupler();
    const texte = await fabriquer();
    const avant = await photographierBase();
    expect(await restaurerSauvegarde(texte, PHRASE, 'proprio')).toEqual({
      ok: false,
      message: MSG_SAUVEGARDE_INVALIDE,
    });
    expect(await photographierBase()).toEqual(avant);
  });

  it('un fichier de plus de 150 Mo est refusé sans être lu', async () => {
    await peupler();
    const avant = await photographierBase();
    const enorme = ' '.repeat(TAILLE_MAX_FICHIER + 1);
    expect(await restaurerSauvegarde(enorme, PHRASE, 'proprio')).toEqual({
      ok: false,
      message: MSG_SAUVEGARDE_INVALIDE,
    });
    expect(await photographierBase()).toEqual(avant);
  });
});
