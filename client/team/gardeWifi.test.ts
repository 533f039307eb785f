import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { baseVierge } from '../store/baseDeTest';
import { ecrireCompte, lireJournal, type Compte } from '../store';
import { lireEtatEquipe, modifierEtatEquipe, reinitialiserEtatEquipe, type TentativeWifi } from './etatEquipe';
import { changerBlocageWifi, libelleTentative } from './gardeWifi';
import { coordinateurWifi, creerCoordinateurWifi } from './serveurWifi';

const TENTATIVE: TentativeWifi = {
  cle: 'adresse:192.168.1.23',
  identifiant: 'accueil.o',
  appareil: 'Téléphone / Tablette Android',
  adresse: '192.168.1.23',
  echecs: 7,
  dernier_ms: 1_773_039_901_042,
  bloque: false,
};

let appels: [string, unknown][];
let etatHote: Record<string, unknown>;

beforeEach(async () => {
  await baseVierge();
  reinitialiserEtatEquipe();
  creerCoordinateurWifi({ repeter: () => () => {} });
  appels = [];
  etatHote = {};
  (globalThis as Record<string, unknown>).__KORVAL_NATIF__ = {
    invoquer: async (nom: string, args?: Record<string, unknown>) => {
      appels.push([nom, args]);
      if (nom === 'tirer_mutations_wifi' || nom === 'etat_serveur_wifi') return JSON.stringify(etatHote);
      if (nom === 'debloquer_appareil_wifi') throw new Error("Cet appareil n'est pas bloqué.");
      return JSON.stringify({ ok: true, revision: 1 });
    },
  };
  modifierEtatEquipe({ wifi: { ...lireEtatEquipe().wifi, actif: true, url_base: 'http://127.0.0.1:47820' } });
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>).__KORVAL_NATIF__;
  coordinateurWifi().arreter();
});

describe('ce que le principal montre de l’hôte', () => {
  it('le tirage apporte l’écriture impossible et les tentatives ; une entrée mal formée est écartée', async () => {
    await ecrireCompte({ id: 'x', identifiant: 'x', actif: true } as Compte);
    etatHote = {
      mutations: [],
      curseur: 'h:0',
      ecriture_impossible: true,
      tentatives: [TENTATIVE, { cle: 5 }, null],
    };
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect(lireEtatEquipe().wifi).toMatchObject({ ecriture_impossible: true, tentatives: [TENTATIVE] });
    // The disk came back: the next pull says so.
    etatHote = { mutations: [], curseur: 'h:0', ecriture_impossible: false, tentatives: [] };
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect(lireEtatEquipe().wifi).toMatchObject({ ecriture_impossible: false, tentatives: [] });
  });

  it('bloquer envoie la clé à l’hôte, l’écrit au journal et relit les tentatives ; un refus est dit', async () => {
    etatHote = { tentatives: [{ ...TENTATIVE, bloque: true }], ecriture_impossible: false };
    const r = await changerBlocageWifi(TENTATIVE, true);
    expect(r).toEqual({
      ok: true,
      message: `Appareil bloqué : ${libelleTentative(TENTATIVE)}. Ses prochaines tentatives de connexion sont refusées.`,
    });
    expect(appels[0]).toEqual(['bloquer_appareil_wifi', { cle: 'adresse:192.168.1.23' }]);
    expect(lireEtatEquipe().wifi.tentatives[0]?.bloque).toBe(true);
    expect((await lireJournal()).map((e) => e.action)).toContain('BLOCAGE_APPAREIL_WIFI');

    const refus = await changerBlocageWifi(TENTATIVE, false);
    expect(refus).toEqual({
      ok: false,
      message: "Déblocage de l'appareil impossible : Cet appareil n'est pas bloqué.",
    });
    expect(libelleTentative(TENTATIVE)).toBe('accueil.o — Téléphone / Tablette Android (192.168.1.23)');
  });
});
