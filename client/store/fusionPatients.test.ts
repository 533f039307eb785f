import { beforeEach, describe, expect, it } from 'vitest';
import { baseVierge } from './baseDeTest';
import { lireFiches } from './copiesTables';
import { enregistrerFiche, lireFiche } from './fiches';
import { fusionnerPatients } from './fusionPatients';
import { lireJournal } from './journal';
import { lireTombstones } from './restauration';

beforeEach(baseVierge);

async function fichier() {
  await enregistrerFiche('patients_dossiers', { id: 'p1', nom_complet: 'Nadia Mabiala' }, 'u');
  await enregistrerFiche('patients_dossiers', { id: 'p2', nom_complet: 'MABIALA Nadia' }, 'u');
  await enregistrerFiche('consultations_medicales', { id: 'c1', patient_nom: 'MABIALA Nadia' }, 'u');
  await enregistrerFiche('rendez_vous_cabinet', { id: 'r1', patient_nom: 'x', patient_id: 'p2' }, 'u');
  await enregistrerFiche('facturation_medicale', { id: 'f1', patient_nom: 'Nadia Mabiala', patient_id: 'p1' }, 'u');
  await enregistrerFiche('facturation_medicale', { id: 'f2', patient_nom: 'MABIALA Nadia' }, 'u', true);
}

describe('fusionnerPatients', () => {
  it('relinks the other file’s records, deletes it with a marker and journals both names', async () => {
    await fichier();
    const r = await fusionnerPatients('p1', 'p2', 'gerant');
    expect(r).toMatchObject({ ok: true, relies: 2 });
    expect(await lireFiche('patients_dossiers', 'p2')).toBeUndefined();
    expect(await lireTombstones()).toEqual([expect.objectContaining({ table: 'patients_dossiers', id: 'p2' })]);
    for (const [table, id] of [
      ['consultations_medicales', 'c1'],
      ['rendez_vous_cabinet', 'r1'],
    ] as const)
      expect(await lireFiche(table, id)).toMatchObject({ patient_id: 'p1', patient_nom: 'Nadia Mabiala' });
    // The training invoice is left to training mode.
    const factures = await lireFiches('facturation_medicale');
    expect(factures.find((f) => f.id === 'f2')).toMatchObject({ patient_nom: 'MABIALA Nadia' });
    const journal = (await lireJournal()).slice(-4).map((e) => `${e.action} ${e.cible}`);
    expect(journal).toEqual([
      'MODIFICATION consultations_medicales:c1',
      'MODIFICATION rendez_vous_cabinet:r1',
      'SUPPRESSION_GROUPEE patients_dossiers',
      'FUSION_PATIENTS patients_dossiers:p1',
    ]);
    expect((await lireJournal()).at(-1)!.details).toBe('garde=p1 (Nadia Mabiala);supprime=p2 (MABIALA Nadia);relies=2');
  });

  it.each([
    ['p1', 'p1'],
    ['p1', 'absent'],
  ])('refuses %s with %s and changes nothing', async (garde, autre) => {
    await fichier();
    const avant = (await lireJournal()).length;
    expect((await fusionnerPatients(garde, autre, 'u')).ok).toBe(false);
    expect(await lireJournal()).toHaveLength(avant);
  });
});
