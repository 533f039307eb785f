// Writes of module records that bypass the ordinary save on purpose: records received in a
// package are stored as they came, and a settled conflict stores its chosen version with its
// own numbering; a restore replaces whole tables. None renumbers, journals a save or touches
// the tombstone list. Each write is one transaction over one table; the store's in-memory copy
// of the table is dropped after.
import {
  ajouterJournal,
  ecrireStructure,
  ouvrirBase,
  oublierCopieTable,
  structureSurDefauts,
  type ResultatRestauration,
  type Structure,
} from '../store';
import type { Fiche } from '../model/types';
import { estTableModule, MODULES } from '../model/catalogue';

/** Stores the records unchanged in one transaction (after emptying the table when `vider`):
 *  all of it, or nothing on failure. */
export async function ecrireFichesTelles(table: string, fiches: readonly Fiche[], vider = false): Promise<void> {
  if (!estTableModule(table)) throw new Error(`Table inconnue : ${table}`);
  if (fiches.length === 0 && !vider) return;
  const db = await ouvrirBase();
  const tx = db.transaction(table, 'readwrite');
  try {
    const magasin = tx.objectStore(table);
    // Requests queue in order without waiting for each answer; tx.done reports the first
    // failure, which aborts the whole transaction.
    try {
      if (vider) void magasin.clear().catch(() => {});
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

/**
 * What restaurerTables does, with each table's records queued in one transaction instead of
 * awaited one by one (twenty thousand round trips): for each module table of the content
 * holding an array, the table is emptied and the records written unchanged; an object
 * `structure` replaces the settings record; one RESTAURATION_SAUVEGARDE entry is journalled.
 * Table by table: a failure stops there, earlier tables stay restored, nothing is journalled.
 */
export async function restaurerContenu(
  contenu: Record<string, unknown>,
  utilisateur: string,
): Promise<ResultatRestauration> {
  let tablesRestaurees = 0;
  let lignesRestaurees = 0;
  for (const module of MODULES) {
    const lignes = contenu[module.table];
    if (!Array.isArray(lignes)) continue;
    await ecrireFichesTelles(module.table, lignes as Fiche[], true);
    tablesRestaurees++;
    lignesRestaurees += lignes.length;
  }
  let structure: Structure | null = null;
  const brute = contenu.structure;
  if (typeof brute === 'object' && brute !== null && !Array.isArray(brute)) {
    await ecrireStructure(brute as Structure);
    structure = structureSurDefauts(brute);
  }
  await ajouterJournal(
    utilisateur,
    'RESTAURATION_SAUVEGARDE',
    'base_locale',
    `tables=${tablesRestaurees};lignes=${lignesRestaurees}`,
  );
  return { tablesRestaurees, lignesRestaurees, structure };
}
