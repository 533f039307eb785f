// The training results table: one row per learner and module, keyed by its id.
import { ouvrirBase } from './base';

export const TABLE_FORMATION = 'formation';

/** Every row as stored; readers check each member, another version may have written it. */
export async function lireResultatsFormation(): Promise<Record<string, unknown>[]> {
  const db = await ouvrirBase();
  return (await db.getAll(TABLE_FORMATION)) as Record<string, unknown>[];
}

/** Writes a row, replacing any row of the same id. */
export async function ecrireResultatFormation(ligne: { id: string }): Promise<void> {
  const db = await ouvrirBase();
  await db.put(TABLE_FORMATION, ligne);
}
