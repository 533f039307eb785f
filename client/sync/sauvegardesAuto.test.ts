import { beforeEach, describe, expect, it } from 'vitest';
import type { DossiersSauvegarde, FichierDeLieu } from '../platform/dossiersSauvegarde';
import { definirHorloge } from '../platform/horloge';
import { commencerOperation, enregistrerFiche, STRUCTURE_DEFAUT } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { depuisBase64, versBase64 } from './base64';
import { appliquerSauvegarde, lireSauvegarde } from './sauvegarde';
import { creerClesSauvegarde } from './sauvegardeScellee';
import { creerSauvegardesAuto, LIEU_DOCUMENTS } from './sauvegardesAuto';
import { CLE_CLES_SAUVEGARDE, ecrireMeta } from '../store';

const PHRASE = 'phrase-de-secours';
const CLE_USB = '/media/awa/CLE_USB';

/** Two places in memory, the drive removable at will, reads corruptible. */
function dossiersEnMemoire() {
  const lieux = new Map<string, Map<string, Uint8Array>>([
    [LIEU_DOCUMENTS, new Map()],
    [CLE_USB, new Map()],
  ]);
  const etat = { clePresente: true, corrompreLecture: false, ecritures: 0 };
  const lieu = (l: string) => {
    const m = lieux.get(l);
    if (!m || (l === CLE_USB && !etat.clePresente)) throw new Error(`Support amovible absent : ${l}`);
    return m;
  };
  const dossiers: DossiersSauvegarde = {
    disponible: () => true,
    supports: async () => (etat.clePresente ? [{ chemin: CLE_USB, nom: 'CLE_USB' }] : []),
    ecrire: async (l, nom, b64) => {
      etat.ecritures++;
      lieu(l).set(nom, depuisBase64(b64)!);
      return `${l}/${nom}`;
    },
    lire: async (l, nom) => {
      const o = lieu(l).get(nom)!;
      return versBase64(etat.corrompreLecture ? o.map((b, i) => (i === o.length - 10 ? b ^ 1 : b)) : o);
    },
    lister: async (l) => [...lieu(l)].map(([nom, o]): FichierDeLieu => ({ nom, taille: o.length })),
    supprimer: async (l, nom) => void lieu(l).delete(nom),
  };
  return { dossiers, lieux, etat };
}

let horloge = new Date(2026, 11, 13, 9).getTime();
beforeEach(async () => {
  await baseVierge();
  horloge = new Date(2026, 11, 13, 9).getTime();
  definirHorloge(() => new Date(horloge));
  // The stored key pair, made with a low PBKDF2 count so the test opens files quickly.
  await ecrireMeta(CLE_CLES_SAUVEGARDE, await creerClesSauvegarde(PHRASE, new Date(horloge), 1000));
});

async function service() {
  const m = dossiersEnMemoire();
  const s = creerSauvegardesAuto({ dossiers: m.dossiers, structure: () => STRUCTURE_DEFAUT, repeter: () => () => {} });
  await s.demarrer();
  return { s, ...m };
}

describe('sauvegardes automatiques', () => {
  it('après deux heures d’usage avec modifications : écrit, relit, vérifie dans les deux lieux ; le fichier se restaure avec la phrase', async () => {
    const { s, lieux } = await service();
    await s.choisirSecondLieu(CLE_USB);
    await s.tic();
    expect(lieux.get(LIEU_DOCUMENTS)!.size).toBe(0);
    await enregistrerFiche('patients_dossiers', { nom_complet: 'Awa Koné' }, 'proprietaire');
    for (let minute = 0; minute < 120; minute++) {
      horloge += 60_000;
      await s.tic();
    }
    expect(s.vue().etat.derniereVerifiee).toBe(horloge);
    const [nom, octets] = [...lieux.get(LIEU_DOCUMENTS)!][0]!;
    expect(lieux.get(CLE_USB)!.get(nom)).toEqual(octets);
    const lu = await lireSauvegarde(new TextDecoder().decode(octets), PHRASE);
    expect(lu.ok && lu.apercu.modules.find((x) => x.fiches === 1)?.libelle).toBeTruthy();
    expect((await s.lister()).fichiers.map((f) => [f.lieu, f.verifiee])).toEqual([
      [LIEU_DOCUMENTS, true],
      [CLE_USB, true],
    ]);
  });

  it('rotation avec une horloge avancée d’un jour à chaque fois : 7 + 4 fichiers par lieu, les autres fichiers intouchés', async () => {
    const { s, lieux } = await service();
    await s.choisirSecondLieu(CLE_USB);
    const etranger = 'snt-auto-1700000000000-ffffffff.korval.json';
    lieux.get(LIEU_DOCUMENTS)!.set(etranger, new Uint8Array([1]));
    lieux.get(LIEU_DOCUMENTS)!.set('notes.txt', new Uint8Array([1]));
    for (let jour = 0; jour < 45; jour++) {
      horloge += 24 * 3_600_000;
      expect((await s.sauvegarder()).ok).toBe(true);
    }
    expect(lieux.get(CLE_USB)!.size).toBe(11);
    expect([...lieux.get(LIEU_DOCUMENTS)!.keys()].filter((n) => n.includes(s.vue().cles!.cle_id))).toHaveLength(11);
    expect(lieux.get(LIEU_DOCUMENTS)!.has(etranger) && lieux.get(LIEU_DOCUMENTS)!.has('notes.txt')).toBe(true);
  });

  it('un second support disparu donne le message, la sauvegarde va dans Documents, sans plantage', async () => {
    const { s, lieux, etat } = await service();
    await s.choisirSecondLieu(CLE_USB);
    etat.clePresente = false;
    const r = await s.sauvegarder();
    expect(r.ok).toBe(true);
    expect(r.remarques).toEqual([
      `Le support amovible « ${CLE_USB} » est absent : sauvegarde faite dans Documents seulement.`,
    ]);
    expect(lieux.get(LIEU_DOCUMENTS)!.size).toBe(1);
    expect((await s.lister()).remarques).toEqual([`Support amovible absent : ${CLE_USB}`]);
  });

  it('un fichier qui ne se relit pas est signalé et jamais compté', async () => {
    const { s, etat } = await service();
    etat.corrompreLecture = true;
    const r = await s.sauvegarder();
    expect(r).toMatchObject({ ok: false, message: 'Documents : le fichier écrit ne se relit pas.' });
    expect(s.vue().etat.derniereVerifiee).toBeNull();
    expect((await s.lister()).fichiers[0]!.verifiee).toBe(false);
  });

  it('ne tourne jamais pendant une restauration, un import ou un paquet', async () => {
    const { s, etat } = await service();
    const restauration = appliquerSauvegarde({ application: 'com.korval.santelia' }, 'proprietaire');
    expect((await s.sauvegarder()).message).toBe('Sauvegarde reportée : une restauration en cours.');
    await restauration;
    const finir = commencerOperation('un import');
    expect((await s.sauvegarder()).message).toBe('Sauvegarde reportée : un import en cours.');
    finir();
    expect(etat.ecritures).toBe(0);
    expect((await s.sauvegarder()).ok).toBe(true);
  });

  it('au premier démarrage d’un jour après des modifications non sauvegardées', async () => {
    const premier = await service();
    await enregistrerFiche('patients_dossiers', { nom_complet: 'Awa Koné' }, 'proprietaire');
    await premier.s.tic();
    premier.s.arreter();
    horloge += 24 * 3_600_000;
    const second = await service();
    expect(second.etat.ecritures).toBe(1);
    expect(second.s.vue().etat.derniereVerifiee).toBe(horloge);
  });
});
