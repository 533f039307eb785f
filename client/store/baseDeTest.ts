// Test support: every test starts from a deleted database and the real clock and UUIDs;
// table reads can be held to let a write land in the middle of one.
import { deleteDB } from 'idb';
import { reinitialiserUuid } from '../platform/crypto';
import { reinitialiserHorloge } from '../platform/horloge';
import { fermerBase, NOM_BASE, ouvrirBase } from './base';
import { definirLecteurTables } from './copiesTables';

export async function baseVierge(): Promise<void> {
  await fermerBase();
  await deleteDB(NOM_BASE);
  reinitialiserHorloge();
  reinitialiserUuid();
}

/** Every row of a table, read past the store's operations. */
export async function lireBrut(table: string): Promise<unknown[]> {
  return (await ouvrirBase()).getAll(table);
}

/** Writes rows as given, past the store's operations (what another version or a damaged copy
 *  could have left); the caller announces a module table's change as the store asks. */
export async function ecrireBrut(table: string, ...lignes: unknown[]): Promise<void> {
  const db = await ouvrirBase();
  for (const ligne of lignes) await db.put(table, ligne);
}

/** A clock that gives the listed instants in turn, then stays on the last. */
export function horlogeSequence(...instants: string[]): () => Date {
  let i = 0;
  return () => new Date(instants[Math.min(i++, instants.length - 1)]!);
}

/** The next table reads stop once IndexedDB has answered, until released. */
export function retenirLectures() {
  let relacher!: () => void;
  let signalerLue!: () => void;
  const barriere = new Promise<void>((ok) => (relacher = ok));
  const lue = new Promise<void>((ok) => (signalerLue = ok));
  definirLecteurTables((base) => async (table) => {
    const fiches = await base(table);
    signalerLue();
    await barriere;
    return fiches;
  });
  return { lue, relacher };
}
