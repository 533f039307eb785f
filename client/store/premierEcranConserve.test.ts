import { openDB, unwrap } from 'idb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Fiche } from '../model/types';
import { NOM_BASE } from './base';
import { baseVierge, ecrireBrut, lireBrut } from './baseDeTest';
import { CANAL_TABLES, definirPremierEcran, lireFiches, oublierCopieTable, vueEnCache } from './copiesTables';
import { ecrirePremiersEcransEnAttente, type CalculPremierEcran } from './ecriturePremierEcran';
import { ecrireFiche } from './ecritureFiche';
import { chargerExemples, effacerExemples } from './exemples';
import { enregistrerFiche, lireFiche, supprimerFiches } from './fiches';
import { fusionnerPatients } from './fusionPatients';
import { clePremierEcran, lirePremierEcran } from './premierEcranConserve';
import { appliquerTombstones, ecrireFichesTelles, restaurerTables } from './restauration';

const P = 'patients_dossiers';
const C = 'consultations_medicales';

// Stands for the screen's pick: the first rows in primary-key order, so a test sees at once
// whether a row is missing, extra or old.
const calcul: CalculPremierEcran = {
  vue: (table) => (table === P ? 'test' : null),
  calculer: (table, fiches) =>
    table === P
      ? { vue: 'test', fiches: fiches.slice(0, 3), total: fiches.length, exemples: fiches.every((f) => f.est_exemple) }
      : null,
};

/** What the kept screenful must be: the pick over the stored table, outside training mode. */
async function attendu() {
  const fiches = ((await lireBrut(P)) as Fiche[]).filter((f) => f.est_formation !== true);
  return calcul.calculer(P, fiches);
}

beforeEach(async () => {
  await baseVierge();
  definirPremierEcran(calcul);
});
afterEach(() => definirPremierEcran(null));

/** Five records and one training record, read cold by this page, their screenful kept. */
async function tableConservee(): Promise<void> {
  for (const i of [1, 2, 3, 4, 5]) await enregistrerFiche(P, { id: `p${i}`, nom_complet: `Patient ${i}` }, 'u');
  await enregistrerFiche(P, { id: 'f1', nom_complet: 'Formation' }, 'u', true);
  await enregistrerFiche(C, { id: 'c1', patient_nom: 'Patient 1', patient_id: 'p1' }, 'u');
  await ecrireBrut('meta', { cle: 'amorce', valeur: 1 }); // any unrelated meta write
  await lireFiches(P);
  await lireFiches(C);
  await ecrirePremiersEcransEnAttente();
  expect(await lirePremierEcran(P)).toEqual(await attendu());
}

/** Another page of the origin saves through its own connection; this page hears nothing. */
async function enregistrerAilleurs(valeurs: Fiche): Promise<void> {
  const autre = await openDB(NOM_BASE);
  await ecrireFiche(unwrap(autre), P, valeurs, 'autre', false);
  autre.close();
}

describe('premier écran conservé', () => {
  it('est écrit depuis la copie en mémoire et relu tant que la table n’a pas changé', async () => {
    await tableConservee();
    // Reading other tables or meta changes nothing.
    await lireFiches(C);
    expect(await lirePremierEcran(P)).toEqual(await attendu());
  });

  it("n'est pas écrit pour une table sans premier écran, ni sans calcul déclaré", async () => {
    await tableConservee();
    expect(await lirePremierEcran(C)).toBeUndefined();
    definirPremierEcran(null);
    await enregistrerFiche(P, { id: 'p6', nom_complet: 'Patient 6' }, 'u');
    await ecrirePremiersEcransEnAttente();
    expect(await lirePremierEcran(P)).toBeUndefined();
  });

  // Each write path: the screenful kept before it is never used after it; what the idle
  // writer leaves afterwards is either nothing or the pick over the table as stored.
  it.each<[string, () => Promise<unknown>, boolean]>([
    ['un enregistrement', () => enregistrerFiche(P, { id: 'p0', nom_complet: 'Patient 0' }, 'u'), true],
    [
      'une modification',
      async () => enregistrerFiche(P, { ...(await lireFiche(P, 'p2'))!, op_uuid: '', nom_complet: 'Autre' }, 'u'),
      true,
    ],
    ['une suppression', () => supprimerFiches(P, ['p1'], 'u'), true],
    ['une fusion de dossiers', () => fusionnerPatients('p3', 'p1', 'u'), true],
    [
      'un nouvel enregistrement en formation',
      () => enregistrerFiche(P, { id: 'f2', nom_complet: 'F' }, 'u', true),
      false,
    ],
    [
      'un enregistrement en formation par-dessus une fiche de l’autre mode',
      () => enregistrerFiche(P, { id: 'p1', nom_complet: 'Patient 1' }, 'u', true),
      false,
    ],
    [
      'une écriture directe, annoncée comme le magasin le demande',
      async () => {
        await ecrireBrut(P, { ...(await lireFiche(P, 'p1'))!, nom_complet: 'Direct' });
        oublierCopieTable(P);
      },
      false,
    ],
    ['un chargement des exemples', () => chargerExemples('u'), false],
    ['un effacement des exemples', () => effacerExemples('u'), false],
    [
      'des marqueurs de suppression reçus',
      () => appliquerTombstones([{ table: P, id: 'p1', deleted_at: new Date().toISOString(), deleted_by: 'x' }], 'u'),
      false,
    ],
    [
      'des fiches reçues telles quelles',
      () => ecrireFichesTelles(P, [{ id: 'p1', nom_complet: 'Reçu', op_uuid: 'o' }]),
      false,
    ],
    [
      'une restauration de même taille',
      async () =>
        restaurerTables({ [P]: ((await lireBrut(P)) as Fiche[]).map((f) => ({ ...f, nom_complet: 'R' })) }, 'u'),
      false,
    ],
  ])('%s', async (_nom, ecrire, reecrit) => {
    await tableConservee();
    await ecrire();
    expect(await lirePremierEcran(P)).toBeUndefined();
    await lireFiches(P); // the copy, patched or read again, as the screen would find it
    await ecrirePremiersEcransEnAttente();
    const apres = await lirePremierEcran(P);
    if (reecrit) expect(apres).toEqual(await attendu());
    else expect(apres === undefined || JSON.stringify(apres) === JSON.stringify(await attendu())).toBe(true);
  });

  // Training saves journal nothing and the token holds no count: the epoch they renew is what
  // sets the kept screenful aside, even when the list outside training did not change.
  it('une fiche de formation modifiée en formation écarte le premier écran gardé', async () => {
    await tableConservee();
    await enregistrerFiche(P, { ...(await lireFiche(P, 'f1'))!, op_uuid: '', nom_complet: 'Autre' }, 'u', true);
    expect(await lirePremierEcran(P)).toBeUndefined();
  });

  // This page's copy misses the other page's write: the writer must prove the copy before
  // writing from it, and finds it behind.
  it.each<[string, Fiche]>([
    ['une modification', { id: 'p1', nom_complet: 'Ailleurs', version_enregistrement: 1 }],
    ['un ajout', { id: 'p0', nom_complet: 'Ailleurs' }],
  ])('une autre page fait %s : la copie de celle-ci, en retard, n’est jamais conservée', async (_nom, valeurs) => {
    await tableConservee();
    await enregistrerAilleurs(valeurs);
    expect(await lirePremierEcran(P)).toBeUndefined();
    // This page saves another table, which schedules nothing for P; and saves P itself, which
    // patches its stale copy and asks for a rewrite.
    await enregistrerFiche(P, { id: 'p9', nom_complet: 'Ici' }, 'u');
    expect(vueEnCache(P, false)).toBeDefined();
    await ecrirePremiersEcransEnAttente();
    expect(await lirePremierEcran(P)).toBeUndefined();
  });

  it('une écriture directe annoncée par une autre page le rend caduc dès l’annonce reçue', async () => {
    await tableConservee();
    await ecrireBrut(P, { ...(await lireFiche(P, 'p1'))!, nom_complet: 'Direct' });
    const autre = new BroadcastChannel(CANAL_TABLES);
    autre.postMessage({ table: P });
    autre.close();
    await vi.waitFor(async () => expect(await lirePremierEcran(P)).toBeUndefined());
  });

  it.each<[string, unknown]>([
    ['illisible', 'n’importe quoi'],
    ['sans jeton', { vue: 'test', fiches: [], total: 0, exemples: false }],
    ['avec un jeton étranger', { vue: 'test', fiches: [], total: 0, exemples: false, jeton: { journal: 'x' } }],
  ])('un premier écran %s est ignoré', async (_nom, valeur) => {
    await tableConservee();
    await ecrireBrut('meta', { cle: clePremierEcran(P), valeur });
    expect(await lirePremierEcran(P)).toBeUndefined();
  });
});
