import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { baseVierge, retenirLectures } from './baseDeTest';
import { definirLecteurTables } from './copiesTables';
import { choisirDepot, definirDepotSecondaire, depotPrincipal as depot, type DepotFiches } from './depotFiches';

const P = 'patients_dossiers';
const ids = (fiches: readonly { id?: unknown }[]) => fiches.map((f) => f.id);
const lus = async (table = P, formation = false) => ids((await depot.lire(table, formation)).vue.fiches);

beforeEach(baseVierge);
afterEach(() => definirLecteurTables(null));

describe('cache de l’interface des fiches', () => {
  it('rend la même vue tant que la table ne change pas, une autre après chaque écriture', async () => {
    await depot.enregistrer(P, { id: 'a' }, 'u', false);
    const premiere = (await depot.lire(P, false)).vue;
    expect((await depot.lire(P, false)).vue).toBe(premiere);
    expect(depot.enCache(P, false)).toBe(premiere);

    await depot.enregistrer(P, { id: 'b' }, 'u', false);
    // Patched at once: the screen opened again shows the change without waiting for a read.
    expect(ids(depot.enCache(P, false)!.fiches)).toEqual(['a', 'b']);
    await depot.supprimer(P, ['a'], 'u');
    expect(ids(depot.enCache(P, false)!.fiches)).toEqual(['b']);
    expect(await lus()).toEqual(['b']);
  });

  it('sépare les fiches de formation des autres', async () => {
    await depot.enregistrer(P, { id: 'o' }, 'u', false);
    await depot.enregistrer(P, { id: 'f' }, 'u', true);
    expect(await lus(P, false)).toEqual(['o']);
    expect(await lus(P, true)).toEqual(['f']);
    expect((await depot.compter()).compteurs).toMatchObject({ module1: 1, module2: 0 });
  });

  it('une lecture croisée par un enregistrement ne laisse pas de copie périmée', async () => {
    await depot.enregistrer(P, { id: 'x' }, 'u', false);
    const { lue, relacher } = retenirLectures();
    const lecture = depot.lire(P, false);
    await lue;
    expect((await depot.enregistrer(P, { id: 'y' }, 'u', false)).ok).toBe(true);
    relacher();
    await lecture;
    definirLecteurTables(null);
    const enCache = depot.enCache(P, false);
    if (enCache) expect(ids(enCache.fiches)).toEqual(['x', 'y']);
    expect(await lus()).toEqual(['x', 'y']);
  });
});

describe('résultats, jamais d’exception', () => {
  it.each<[string, () => Promise<{ ok: boolean; message?: string }>]>([
    ['lire une table inconnue', () => depot.lire('journal', false)],
    ['enregistrer une valeur impossible à stocker', () => depot.enregistrer(P, { id: 'z', f: () => 0 }, 'u', false)],
    ['enregistrer dans une table inconnue', () => depot.enregistrer('comptes', { id: 'z' }, 'u', false)],
    ['supprimer dans une table inconnue', () => depot.supprimer('meta', ['z'], 'u')],
  ])('%s : ok faux et un message', async (_, operation) => {
    const r = await operation();
    expect(r.ok).toBe(false);
    expect(r.message).toBeTruthy();
  });

  it('une lecture refusée rend une vue vide', async () => {
    const r = await depot.lire('journal', false);
    expect(r.vue.fiches).toEqual([]);
  });

  it('charger les exemples compte les fiches créées, puis le tableau de bord les compte', async () => {
    expect(await depot.chargerExemples('u')).toMatchObject({ ok: true, nb: 15 });
    const { ok, compteurs } = await depot.compter();
    expect(ok).toBe(true);
    expect(Object.values(compteurs).reduce((a, b) => a + b, 0)).toBe(15);
  });
});

describe('choix de l’interface', () => {
  const secondaire = { ...depot } as DepotFiches;
  afterEach(() => definirDepotSecondaire(null));
  it.each([
    [false, false, 'principal'],
    [false, true, 'principal'],
    [true, true, 'principal'],
    [true, false, 'secondaire'],
  ])('secondaire %s, formation %s → %s', (estSecondaire, formation, attendu) => {
    definirDepotSecondaire(secondaire);
    expect(choisirDepot(estSecondaire, formation)).toBe(attendu === 'principal' ? depot : secondaire);
  });
});
