import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ouvrirBase } from './base';
import { baseVierge, retenirLectures } from './baseDeTest';
import { CANAL_TABLES, definirLecteurTables, lireFiches, lireVue, oublierCopieTable, vueEnCache } from './copiesTables';
import { chargerExemples, effacerExemples } from './exemples';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { appliquerTombstones, restaurerTables } from './restauration';

const P = 'patients_dossiers';
const ids = (fiches: readonly { id?: unknown }[]) => fiches.map((f) => f.id);

beforeEach(baseVierge);
afterEach(() => definirLecteurTables(null));

/** Another page of the origin announces a write, and the message has arrived here. */
async function annonceDUneAutrePage(table?: string): Promise<void> {
  const autre = new BroadcastChannel(CANAL_TABLES);
  const recu = new Promise<void>((ok) => {
    const temoin = new BroadcastChannel(CANAL_TABLES);
    temoin.onmessage = () => {
      temoin.close();
      ok();
    };
  });
  autre.postMessage({ table });
  await recu;
  autre.close();
}

describe('copie en mémoire des tables', () => {
  // What the copy hands back must always equal what a fresh read of IndexedDB gives.
  const lectureDirecte = async (table: string) => (await ouvrirBase()).getAll(table);

  it('suit chaque écriture du magasin', async () => {
    await lireFiches(P); // warms the copy
    const a = await enregistrerFiche(P, { id: 'b', nom_complet: 'B' }, 'u');
    await enregistrerFiche(P, { id: 'a', nom_complet: 'A' }, 'u');
    await enregistrerFiche(P, { ...a, op_uuid: '', nom_complet: 'B2' }, 'u');
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    await supprimerFiches(P, ['a'], 'u');
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    await chargerExemples('u');
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    await appliquerTombstones(
      [{ table: P, id: 'ex-module1-2', deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'y' }],
      'u',
    );
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    await effacerExemples('u');
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    await restaurerTables({ [P]: [{ id: 'r', nom_complet: 'R' }] }, 'u');
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
  });

  it('une lecture qui croise une écriture laisse la copie conforme', async () => {
    await enregistrerFiche(P, { id: 'x', nom_complet: 'X' }, 'u');
    const lecture = lireFiches(P);
    await enregistrerFiche(P, { id: 'y', nom_complet: 'Y' }, 'u');
    await lecture;
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
    expect((await lireFiches(P)).map((f) => f.id)).toEqual(['x', 'y']);
  });

  it('un enregistrement refusé laisse la copie conforme à la base', async () => {
    await enregistrerFiche(P, { id: 'x', nom_complet: 'X' }, 'u');
    await lireFiches(P);
    await expect(enregistrerFiche(P, { id: 'z', nom_complet: () => 0 } as never, 'u')).rejects.toThrow();
    expect(await lireFiches(P)).toEqual(await lectureDirecte(P));
  });

  it('une écriture directe annoncée sur le canal des tables est vue à la lecture suivante', async () => {
    await enregistrerFiche(P, { id: 'x' }, 'u');
    await lireFiches(P);
    await (await ouvrirBase()).put(P, { id: 'direct' });
    const autre = new BroadcastChannel(CANAL_TABLES);
    const recu = new Promise<void>((ok) => {
      const temoin = new BroadcastChannel(CANAL_TABLES);
      temoin.onmessage = () => {
        temoin.close();
        ok();
      };
    });
    autre.postMessage({ table: P });
    await recu;
    autre.close();
    expect((await lireFiches(P)).map((f) => f.id)).toEqual(['direct', 'x']);
  });

  it('le tableau rendu appartient à l’appelant', async () => {
    await enregistrerFiche(P, { id: 'x' }, 'u');
    (await lireFiches(P)).length = 0;
    expect(await lireFiches(P)).toHaveLength(1);
  });
});

describe('garde des lectures : une table changée pendant une lecture', () => {
  const directe = async () => (await ouvrirBase()).put(P, { id: 'y' });
  it.each<[string, () => Promise<unknown>]>([
    ['par une écriture du magasin', () => enregistrerFiche(P, { id: 'y' }, 'u')],
    ['par une écriture directe annoncée', async () => (await directe(), oublierCopieTable(P))],
    ['par une écriture directe, toutes les tables oubliées', async () => (await directe(), oublierCopieTable())],
    ['par une autre page', async () => (await directe(), await annonceDUneAutrePage(P))],
    ['par une autre page, toutes les tables', async () => (await directe(), await annonceDUneAutrePage())],
  ])('%s : la copie n’est pas gardée', async (_, ecrire) => {
    await enregistrerFiche(P, { id: 'x' }, 'u');
    const { lue, relacher } = retenirLectures();
    const lecture = lireFiches(P);
    await lue; // IndexedDB has answered ['x']; the write lands before the read returns
    await ecrire();
    relacher();
    expect(ids(await lecture)).toEqual(['x']); // this caller had asked before the write
    definirLecteurTables(null);
    expect(ids(await lireFiches(P))).toEqual(['x', 'y']);
    expect(ids(vueEnCache(P, false)!.fiches)).toEqual(['x', 'y']);
  });

  it('une lecture d’une autre table, elle, est gardée', async () => {
    await enregistrerFiche(P, { id: 'x' }, 'u');
    const { lue, relacher } = retenirLectures();
    const lecture = lireVue(P, false);
    await lue;
    await enregistrerFiche('stock_pharmacie', { id: 's' }, 'u');
    relacher();
    const vue = await lecture;
    expect(vueEnCache(P, false)).toBe(vue);
  });
});

describe('vues et travail dérivé', () => {
  it('une table inchangée rend la même vue ; chaque mode a la sienne', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await enregistrerFiche(P, { id: 'f' }, 'u', true);
    const vue = await lireVue(P, false);
    expect(await lireVue(P, false)).toBe(vue);
    expect(vueEnCache(P, false)).toBe(vue);
    expect(ids(vue.fiches)).toEqual(['a']);
    expect(ids((await lireVue(P, true)).fiches)).toEqual(['f']);
  });

  it('le dérivé est calculé une fois par version de la table, et reçoit celui de la version précédente', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    const appels: (string[] | undefined)[] = [];
    const deriver = async () =>
      (await lireVue(P, false)).deriver<string[]>('ids', (fiches, precedent) => {
        appels.push(precedent);
        return fiches.map((f) => String(f.id));
      });
    expect(await deriver()).toEqual(['a']);
    expect(await deriver()).toEqual(['a']);
    await enregistrerFiche(P, { id: 'b' }, 'u');
    expect(await deriver()).toEqual(['a', 'b']);
    await supprimerFiches(P, ['a'], 'u');
    expect(await deriver()).toEqual(['b']);
    expect(appels).toEqual([undefined, ['a'], ['a', 'b']]);
  });
});
