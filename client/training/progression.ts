// A learner's training progress, kept in the store's formation table (one row per learner
// and module), and the count of training records per module.
// The learner is known by full name: two accounts with the same name share their rows.
import { MODULES } from '../model/catalogue';
import { ecrireResultatFormation, lireResultatsFormation, lireVue, TABLE_FORMATION } from '../store';
import type { ResultatConnu, ResultatFormation } from './evaluation';

export { TABLE_FORMATION };

const texteOuRien = (v: unknown) => (typeof v === 'string' && v !== '' ? v : undefined);

/** Every result of this learner, by module id. Rows of other learners, and rows without a
 *  textual module id, are left out; a member of the wrong type counts as missing. */
export async function lireProgression(apprenant: string): Promise<Map<string, ResultatConnu>> {
  const lignes = await lireResultatsFormation();
  const resultats = new Map<string, ResultatConnu>();
  for (const ligne of lignes) {
    if (ligne?.apprenant_id !== apprenant || typeof ligne.module_id !== 'string') continue;
    const connu: ResultatConnu = {};
    if (typeof ligne.note === 'number' && Number.isFinite(ligne.note)) connu.note = ligne.note;
    const dateReussite = texteOuRien(ligne.date_reussite);
    const dateDelivrance = texteOuRien(ligne.date_delivrance);
    const reference = texteOuRien(ligne.reference);
    if (dateReussite) connu.date_reussite = dateReussite;
    if (dateDelivrance) connu.date_delivrance = dateDelivrance;
    if (reference) connu.reference = reference;
    resultats.set(ligne.module_id, connu);
  }
  return resultats;
}

/** Writes a result, replacing any row of the same id. */
export async function ecrireResultat(ligne: ResultatFormation): Promise<void> {
  await ecrireResultatFormation(ligne);
}

/** For each module id, the number of records of its table made in training mode. */
export async function compterFichesFormation(): Promise<Record<string, number>> {
  const comptes: Record<string, number> = {};
  for (const module of MODULES) {
    comptes[module.id] = (await lireVue(module.table, true)).fiches.length;
  }
  return comptes;
}
