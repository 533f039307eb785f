// One pulled change applied to the store in the collaborator's name. A device's record may
// carry members this catalogue does not have (another version, a hand-made request). Stored as
// they are, they would make every later backup refused by the restore's whole-file check; only
// the table's fields with plain values are kept.
import { definitionParTable, estTableFiches } from '../model/catalogue';
import { enregistrerFiche, lireFiche, supprimerFiches, type Fiche } from '../store';
import { CHAMPS_SYSTEME } from '../sync';

const DRAPEAUX = new Set<string>(['est_exemple', 'est_formation']);

/** A native command's answer as an object ({} when it is not one). */
export function analyser(texte: unknown): Record<string, unknown> {
  const v = typeof texte === 'string' ? JSON.parse(texte) : texte;
  return typeof v === 'object' && v !== null ? (v as Record<string, unknown>) : {};
}

/** The record reduced to its table's known fields and plain values. */
export function ficheConnue(table: string, record: Record<string, unknown>): Fiche {
  const module = definitionParTable(table);
  const connus = new Set<string>([
    ...CHAMPS_SYSTEME,
    ...(module?.champs.map((c) => c.cle) ?? []),
    ...(module?.champsCaches ?? []),
  ]);
  const fiche: Fiche = {};
  for (const [cle, valeur] of Object.entries(record)) {
    if (!connus.has(cle) || (valeur !== null && typeof valeur === 'object')) continue;
    if (DRAPEAUX.has(cle) && typeof valeur !== 'boolean') continue;
    fiche[cle] = valeur;
  }
  return fiche;
}

/** Applies one pulled change; false when the element is skipped. */
export async function appliquerMutation(brut: unknown, dejaPeutEtre = false): Promise<boolean> {
  if (typeof brut !== 'object' || brut === null) return false;
  const m = brut as Record<string, unknown>;
  const utilisateur = typeof m.utilisateur === 'string' && m.utilisateur ? m.utilisateur : 'collab_wifi';
  const table = typeof m.table === 'string' ? m.table : '';
  // The host queues any table name; one the store does not have would fail the whole batch.
  if (!estTableFiches(table)) return false;
  if (m.type === 'upsert' && typeof m.record === 'object' && m.record !== null) {
    await enregistrerFiche(table, ficheConnue(table, m.record as Record<string, unknown>), utilisateur, false);
    return true;
  }
  if (m.type === 'delete' && (typeof m.id === 'string' || typeof m.id === 'number') && String(m.id)) {
    if (dejaPeutEtre && !(await lireFiche(table, String(m.id)))) return false;
    await supprimerFiches(table, [String(m.id)], utilisateur);
    return true;
  }
  return false;
}
