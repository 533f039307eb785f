// The report read through the real store: records deleted with their marker and training
// records stay out, and the DHIS2 mapping survives a round trip through the settings table.
import { beforeEach, describe, expect, it } from 'vitest';
import { enregistrerFiche, supprimerFiches } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { lireJournal } from '../store/journal';
import { FORMAT_CORRESPONDANCE, verifierCorrespondance } from './dhis2';
import { AUJOURDHUI, CLINIQUE, DECEMBRE } from './rapportDeTest';
import { chargerCorrespondanceDhis2, enregistrerCorrespondanceDhis2, lireDonneesRapport } from './rapportExports';
import { calculerRapportMensuel } from './rapportMensuel';

const TABLES = [
  ['patients_dossiers', CLINIQUE.patients],
  ['consultations_medicales', CLINIQUE.consultations],
  ['rendez_vous_cabinet', CLINIQUE.rendezVous],
  ['stock_pharmacie', CLINIQUE.stock],
  ['facturation_medicale', CLINIQUE.factures],
] as const;

beforeEach(baseVierge);

describe('rapport lu dans la base', () => {
  it('donne les chiffres de la clinique de référence une fois la consultation supprimée', async () => {
    for (const [table, fiches] of TABLES)
      for (const { est_formation, ...f } of fiches)
        await enregistrerFiche(table, f, 'proprietaire', est_formation === true);
    await supprimerFiches('consultations_medicales', ['c8'], 'proprietaire');
    const lecture = await lireDonneesRapport();
    if (!lecture.ok) throw new Error(lecture.message);
    expect(lecture.donnees.supprimes).toEqual([
      expect.objectContaining({ table: 'consultations_medicales', id: 'c8' }),
    ]);
    const r = calculerRapportMensuel(lecture.donnees, DECEMBRE, AUJOURDHUI);
    expect(r).toEqual(calculerRapportMensuel(CLINIQUE, DECEMBRE, AUJOURDHUI));
    expect(r.consultations.total).toBe(6);
  });

  it('garde la correspondance DHIS2 et la journalise', async () => {
    expect(await chargerCorrespondanceDhis2()).toBeNull();
    const v = verifierCorrespondance({
      format: FORMAT_CORRESPONDANCE,
      version: 1,
      dataSet: 'BfMAe6Itzgt',
      orgUnit: 'DiszpKrYNg8',
      indicateurs: { rdv_annules: { dataElement: 'Dc1Annules1', categoryOptionCombo: 'HllvX50cXC0' } },
    });
    if (!v.ok) throw new Error('refusée');
    expect(await enregistrerCorrespondanceDhis2(v.correspondance, 'awa')).toEqual({
      ok: true,
      message: 'Correspondance DHIS2 enregistrée.',
    });
    expect(await chargerCorrespondanceDhis2()).toEqual(v);
    expect((await lireJournal()).at(-1)).toMatchObject({
      utilisateur: 'awa',
      action: 'MAJ_PARAMETRES',
      cible: 'correspondance_dhis2',
    });
  });
});
