// Writes of module records that bypass the ordinary save on purpose: records received in a
// package are stored as they came, and a settled conflict stores its chosen version with its
// own numbering. Neither renumbers, journals a save nor touches the tombstone list. Each call
// is one transaction over one table; the store's in-memory copy of the table is dropped after.
import { ouvrirBase, oublierCopieTable } from '../store';
import type { Fiche } from '../model/types';
import { estTableModule } from '../model/catalogue';

/** Stores the records unchanged in one transaction: all of them, or none on failure. */
export async function ecrireFichesTelles(table: string, fiches: readonly Fiche[]): Promise<void> {
  if (!estTableModule(table)) throw new Error(`Table inconnue : ${table}`);
  if (fiches.length === 0) return;
  const db = await ouvrirBase();
  const tx = db.transaction(table, 'readwrite');
  try {
    const magasin = tx.objectStore(table);
    // Requests queue in order without waiting for each answer; tx.done reports the first
    // failure, which aborts the whole transaction.
    try {
      for (const fiche of fiches) void magasin.put(fiche).catch(() => {});
    } catch (erreur) {
      // put() throws at once on a record it cannot key: the earlier requests must not commit.
      tx.abort();
      await tx.done.catch(() => {});
      throw erreur;
    }
    await tx.done;
  } finally {
    oublierCopieTable(table);
  }
}
