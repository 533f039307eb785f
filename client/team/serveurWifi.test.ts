import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { baseVierge } from '../store/baseDeTest';
import {
  CLE_LOT_WIFI,
  CLE_POSITION_LOT_WIFI,
  ecrireCompte,
  ecrireMetas,
  lireComptes,
  lireFiche,
  lireJournal,
  type Compte,
} from '../store';
import { defautDesFiches } from '../sync/validation';
import { lireEtatEquipe, reinitialiserEtatEquipe } from './etatEquipe';
import { coordinateurWifi, creerCoordinateurWifi, MSG_SANS_NATIF } from './serveurWifi';

// Saves of records whose nom_complet starts with "échec" fail as long as `echecs` is positive.
const store = vi.hoisted(() => ({ echecs: 0 }));
vi.mock('../store', async (original) => {
  const reel = await original<typeof import('../store')>();
  return {
    ...reel,
    enregistrerFiche: (table: string, fiche: Record<string, unknown>, ...reste: [string, boolean?]) => {
      if (String(fiche.nom_complet).startsWith('échec') && store.echecs-- > 0)
        return Promise.reject(new Error('disque plein'));
      return reel.enregistrerFiche(table, fiche, ...reste);
    },
  };
});

const TABLE = 'patients_dossiers';
const ajout = (id: string, nom: string) => ({
  type: 'upsert',
  table: TABLE,
  record: { id, nom_complet: nom },
  utilisateur: 'gest',
});
let tirages: unknown[];
// A new coordinator, as a new start of the program makes; cycles run by hand.
const sansMinuterie = () => creerCoordinateurWifi({ repeter: () => () => {} });

function brancher(): void {
  (globalThis as Record<string, unknown>).__KORVAL_NATIF__ = {
    invoquer: async (nom: string) => {
      if (nom === 'tirer_mutations_wifi') return JSON.stringify(tirages.shift() ?? { mutations: [] });
      if (nom === 'etat_serveur_wifi') throw new Error('hôte injoignable');
      return JSON.stringify({ ok: true, revision: 1 });
    },
  };
}

beforeEach(async () => {
  await baseVierge();
  reinitialiserEtatEquipe();
  sansMinuterie();
  store.echecs = 0;
  tirages = [];
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__KORVAL_NATIF__;
  coordinateurWifi().arreter();
});

describe('sans commandes natives', () => {
  it('le bouton donne le message du navigateur, rien ne démarre', async () => {
    expect(await coordinateurWifi().basculer()).toEqual({ ok: false, message: MSG_SANS_NATIF });
    expect(lireEtatEquipe().wifi.actif).toBe(false);
  });

  it('un état illisible au démarrage vaut arrêté', async () => {
    brancher();
    await coordinateurWifi().demarrer();
    expect(lireEtatEquipe().wifi).toMatchObject({ actif: false, port: 47820, url_base: '' });
  });
});

describe('cycle qui échoue en cours de lot', () => {
  it('ce qui n’a pas pu être appliqué l’est au cycle suivant, dans l’ordre', async () => {
    brancher();
    const compte = { id: 'c', identifiant: 'c', actif: true, premier_acces: false } as Compte;
    tirages = [
      {
        mutations: [ajout('a', 'premier'), ajout('b', 'échec une fois'), ajout('c', 'troisième')],
        comptes_maj: [compte],
      },
      { mutations: [ajout('d', 'quatrième')] },
    ];
    store.echecs = 1;
    expect(await coordinateurWifi().cycleTirage()).toBe(false);
    expect(await lireFiche(TABLE, 'c')).toBeUndefined();
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    const creations = (await lireJournal()).filter((e) => e.action === 'CREATION').map((e) => e.cible);
    expect(creations).toEqual(['a', 'b', 'c', 'd'].map((id) => `${TABLE}:${id}`));
    expect(await lireComptes()).toEqual([compte]);
  });

  it('un élément qui échoue toujours est abandonné après trois cycles, la suite passe', async () => {
    brancher();
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    tirages = [{ mutations: [ajout('a', 'échec toujours'), ajout('b', 'suivant')] }];
    store.echecs = 100;
    expect([await coordinateurWifi().cycleTirage(), await coordinateurWifi().cycleTirage()]).toEqual([false, false]);
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect(await lireFiche(TABLE, 'a')).toBeUndefined();
    expect(await lireFiche(TABLE, 'b')).toMatchObject({ nom_complet: 'suivant' });
  });
});

describe('fiche tirée avec des membres que la table n’a pas', () => {
  it('ne garde que les champs connus aux valeurs simples : une sauvegarde faite ensuite reste restaurable', async () => {
    brancher();
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    const record = {
      id: 'p1',
      nom_complet: 'Awa Koné',
      telephone: '+225 07 00 00 00',
      est_exemple: false,
      couleur_ecran: 'sombre', // a newer phone's member
      telephone_detail: { pays: 'CI' },
      sexe: ['Féminin'],
      est_formation: 'non',
    };
    tirages = [{ mutations: [{ type: 'upsert', table: TABLE, record, utilisateur: 'gest' }] }];
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    const stockee = await lireFiche(TABLE, 'p1');
    expect(stockee).toMatchObject({ nom_complet: 'Awa Koné', telephone: '+225 07 00 00 00', est_exemple: false });
    expect(stockee).not.toHaveProperty('couleur_ecran');
    expect(stockee).not.toHaveProperty('telephone_detail');
    expect(stockee).not.toHaveProperty('sexe');
    expect(stockee!.est_formation).toBe(false);
    expect(defautDesFiches(TABLE, [stockee])).toBeNull();
  });
});

describe('programme arrêté au milieu d’un lot tiré', () => {
  it('le lot reprend au démarrage suivant là où il s’était arrêté : chaque changement une fois', async () => {
    brancher();
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    tirages = [{ mutations: [ajout('a', 'premier'), ajout('b', 'échec'), ajout('c', 'troisième')] }];
    store.echecs = 1;
    expect(await coordinateurWifi().cycleTirage()).toBe(false);
    // What the page held in memory is gone, as after a kill; the host's queue was emptied by the pull.
    await sansMinuterie().demarrer();
    const creations = (await lireJournal()).filter((e) => e.action === 'CREATION').map((e) => e.cible);
    expect(creations).toEqual(['a', 'b', 'c'].map((id) => `${TABLE}:${id}`));
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect((await lireJournal()).filter((e) => e.action === 'CREATION')).toHaveLength(3);
  });

  // As the host queues it: the stored record carries the change's op_uuid.
  const ecriteP = {
    ...ajout('p', 'écrite'),
    op_uuid: 'op-p',
    record: { id: 'p', nom_complet: 'écrite', op_uuid: 'op-p' },
  };
  const suppressionP = { type: 'delete', table: TABLE, id: 'p', op_uuid: 'op-d', utilisateur: 'gest' };
  it.each([
    ['une fiche écrite', ecriteP, ['CREATION']],
    ['une suppression faite', suppressionP, ['CREATION', 'SUPPRESSION_GROUPEE']],
  ])('l’élément en cours au moment de l’arrêt (%s) n’est pas appliqué deux fois', async (_cas, enCours, attendu) => {
    brancher();
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    tirages = [{ mutations: enCours === ecriteP ? [ecriteP] : [ecriteP, enCours] }];
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    // Killed right after that element was stored, before its position was: the batch is still on disk.
    const lot = { mutations: [enCours, ajout('q', 'suivante')], comptes_maj: null, invitations_maj: null };
    await ecrireMetas({ [CLE_LOT_WIFI]: lot, [CLE_POSITION_LOT_WIFI]: 0 });
    await sansMinuterie().demarrer();
    const journal = await lireJournal();
    const de = (id: string) =>
      journal.filter((e) => e.cible === `${TABLE}:${id}` || e.cible === TABLE).map((e) => e.action);
    expect(de('p')).toEqual(attendu);
    expect(de('q').filter((a) => a === 'CREATION')).toEqual(['CREATION']);
  });
});

describe('tirage en deux temps', () => {
  const numerote = (id: string, seq: number) => ({ ...ajout(id, `fiche ${id}`), op_uuid: `op-${id}`, seq });
  it('un lot que l’hôte rend encore (arrêt avant la confirmation) n’est appliqué qu’une fois, puis confirmé', async () => {
    const confirmes: unknown[] = [];
    (globalThis as Record<string, unknown>).__KORVAL_NATIF__ = {
      invoquer: async (nom: string, args?: Record<string, unknown>) => {
        if (nom === 'tirer_mutations_wifi') return JSON.stringify(tirages.shift() ?? { mutations: [] });
        if (nom === 'confirmer_mutations_wifi') {
          confirmes.push(args?.curseur);
          throw new Error('programme tué avant la confirmation');
        }
        return JSON.stringify({ ok: true, revision: 1 });
      },
    };
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    const lot = [numerote('a', 1), numerote('b', 2)];
    tirages = [
      { mutations: lot, curseur: 'h1:2' },
      // Not confirmed: the host hands them again, with one more.
      { mutations: [...lot, numerote('c', 3)], curseur: 'h1:3' },
    ];
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    sansMinuterie();
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    const creations = (await lireJournal()).filter((e) => e.action === 'CREATION').map((e) => e.cible);
    expect(creations).toEqual(['a', 'b', 'c'].map((id) => `${TABLE}:${id}`));
    expect(confirmes).toEqual(['h1:2', 'h1:3']);
  });
});
