// Merging two files of the same patient. The kept file takes the other's consultations,
// appointments and invoices (each relinked record is an ordinary save, journalled as such),
// the other file is deleted with its deletion marker, and one FUSION_PATIENTS entry names both.
// Records of the other mode (training or not) are never touched.
import { moduleParTable } from '../model/catalogue';
import { patientDe, TABLE_PATIENTS, TABLES_LIEES_PATIENT } from '../model/patients';
import type { Fiche } from '../model/types';
import { lireFiches } from './copiesTables';
import { enregistrerFiche, lireFiche, supprimerFiches } from './fiches';
import { ajouterJournal } from './journal';

export interface ResultatFusion {
  ok: boolean;
  message: string;
  /** Records relinked to the kept file. */
  relies?: number;
}

const nomDe = (f: Fiche) => String(f.nom_complet ?? '').trim();

export async function fusionnerPatients(
  gardeId: string,
  autreId: string,
  utilisateur: string,
  formation = false,
): Promise<ResultatFusion> {
  if (!gardeId || !autreId || gardeId === autreId)
    return { ok: false, message: 'Choisissez deux dossiers différents à fusionner.' };
  try {
    const [garde, autre] = await Promise.all([lireFiche(TABLE_PATIENTS, gardeId), lireFiche(TABLE_PATIENTS, autreId)]);
    if (!garde || !autre) return { ok: false, message: 'Dossier introuvable : la fusion est annulée.' };
    // Links by name are read against the list as it was before the merge: the other file's
    // name must still count as its own.
    const patients = (await lireFiches(TABLE_PATIENTS)).filter((p) => (p.est_formation === true) === formation);
    let relies = 0;
    for (const table of TABLES_LIEES_PATIENT) {
      if (!moduleParTable(table)) continue;
      const fiches = (await lireFiches(table)).filter((f) => (f.est_formation === true) === formation);
      for (const fiche of fiches) {
        if (patientDe(fiche, patients) !== autreId) continue;
        await enregistrerFiche(
          table,
          { ...fiche, op_uuid: '', patient_id: gardeId, patient_nom: nomDe(garde) },
          utilisateur,
          formation,
        );
        relies++;
      }
    }
    await supprimerFiches(TABLE_PATIENTS, [autreId], utilisateur);
    if (!formation)
      await ajouterJournal(
        utilisateur,
        'FUSION_PATIENTS',
        `${TABLE_PATIENTS}:${gardeId}`,
        `garde=${gardeId} (${nomDe(garde)});supprime=${autreId} (${nomDe(autre)});relies=${relies}`,
      );
    return {
      ok: true,
      relies,
      message: `Dossiers fusionnés : « ${nomDe(autre)} » rejoint « ${nomDe(garde)} » (${relies} fiche(s) rattachée(s)).`,
    };
  } catch (e) {
    return { ok: false, message: e instanceof Error && e.message ? e.message : 'Fusion non appliquée.' };
  }
}
