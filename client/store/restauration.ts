// Writes that come from elsewhere: a restore replaces whole tables, received deletion markers
// delete the records they name. Table by table: a failure stops where it is, what was written
// stays, and no journal entry is added for it.
import { TABLE_PAIEMENTS } from '../model/annexes';
import { DEFINITIONS_FICHES, estTableFiches, estTableModule } from '../model/catalogue';
import { suivreEcriture } from './copiesTables';
import { ajouterJournal } from './journal';
import { ecrireStructure, structureSurDefauts } from './parametres';
import { ouvrirBase } from './base';
import { maintenant } from '../platform/horloge';
import { CLE_TOMBSTONES, commeListeTombstones, fusionnerListeTombstones, tombstonesRecues } from './tombstones';
import { dansTransaction, ecrireListeTombstones, lireListeTombstones } from './transaction';
import type { Structure, Tombstone } from './types';
import type { Fiche } from '../model/types';
import { marquerChangementTables } from './premierEcranConserve';

export async function lireTombstones(): Promise<Tombstone[]> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('meta', CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return commeListeTombstones(enregistrement?.valeur);
}

/** Merges the entries into the stored list (replace in place, else append, keep the last
 *  2000) and returns the stored list. */
export async function fusionnerTombstones(liste: readonly unknown[]): Promise<Tombstone[]> {
  return dansTransaction(['meta'], async (tx) => {
    const fusion = fusionnerListeTombstones(await lireListeTombstones(tx), Array.isArray(liste) ? liste : []);
    await ecrireListeTombstones(tx, fusion);
    return fusion;
  });
}

/**
 * Received tombstones delete the local records they name (whatever their version), then they
 * are merged into the list. Only markers that pass `tombstoneRecue` count: the others delete
 * nothing and never enter the list. Table by table: a failure stops here, what was done stays,
 * and no journal entry is written. Returns the number of records deleted.
 */
export async function appliquerTombstones(liste: readonly unknown[], utilisateur: string): Promise<number> {
  if (!Array.isArray(liste) || liste.length === 0) return 0;
  const recues = tombstonesRecues(liste, maintenant().getTime());
  const parTable = new Map<string, string[]>();
  for (const { table, id } of recues) {
    const ids = parTable.get(table) ?? [];
    ids.push(id);
    parTable.set(table, ids);
  }
  let supprimes = 0;
  for (const [table, ids] of parTable) {
    supprimes += await suivreEcriture(
      table,
      dansTransaction([table, 'meta'], async (tx) => {
        marquerChangementTables(tx);
        const magasin = tx.objectStore(table);
        let n = 0;
        for (const id of new Set(ids)) {
          if ((await magasin.getKey(id)) === undefined) continue;
          await magasin.delete(id);
          n++;
        }
        return n;
      }),
    );
  }
  if (recues.length) await fusionnerTombstones(recues);
  if (supprimes > 0) await ajouterJournal(utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes}`);
  return supprimes;
}

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  /** The restored settings laid over their defaults, or null when the data held none. */
  structure: Structure | null;
}

/**
 * Stores the records unchanged in one transaction over their table (after emptying it when
 * `vider`): all of it, or nothing on failure. For writes that bypass the ordinary save on
 * purpose (records received in a package, a settled conflict, a restore): none renumbers,
 * journals a save or touches the tombstone list.
 */
export async function ecrireFichesTelles(table: string, fiches: readonly Fiche[], vider = false): Promise<void> {
  if (!estTableFiches(table)) throw new Error(`Table inconnue : ${table}`);
  if (fiches.length === 0 && !vider) return;
  const db = await ouvrirBase();
  const tx = db.transaction([table, 'meta'], 'readwrite');
  const ecriture = (async () => {
    const magasin = tx.objectStore(table);
    // Requests queue in order without waiting for each answer (twenty thousand round trips
    // otherwise); tx.done reports the first failure, which aborts the whole transaction.
    try {
      marquerChangementTables(tx);
      if (vider) void magasin.clear().catch(() => {});
      for (const fiche of fiches) void magasin.put(fiche).catch(() => {});
    } catch (erreur) {
      // put() throws at once on a record it cannot key: the earlier requests must not commit.
      tx.abort();
      await tx.done.catch(() => {});
      throw erreur;
    }
    await tx.done;
  })();
  await suivreEcriture(table, ecriture);
}

/**
 * Replaces each module table present in the data (an array of records under its name) by
 * those records as they are. Each table is emptied and rewritten in one transaction, so a
 * record that cannot be stored leaves that table as it was; the operation then stops and
 * rejects, earlier tables stay restored and no journal entry is written.
 */
export async function restaurerTables(
  donnees: Record<string, unknown>,
  utilisateur: string,
): Promise<ResultatRestauration> {
  const source: Record<string, unknown> = typeof donnees === 'object' && donnees !== null ? donnees : {};
  let tablesRestaurees = 0;
  let lignesRestaurees = 0;
  // A file written before payments existed brings invoices without them: the payments kept
  // here would belong to other invoices, so they go, and each restored invoice counts by its
  // own amount received.
  const sansPaiements = Array.isArray(source.facturation_medicale) && !Array.isArray(source[TABLE_PAIEMENTS]);
  for (const module of DEFINITIONS_FICHES) {
    const lignes = sansPaiements && module.table === TABLE_PAIEMENTS ? [] : source[module.table];
    if (!Array.isArray(lignes)) continue;
    await ecrireFichesTelles(module.table, lignes as Fiche[], true);
    // The counts name modules (journal details, the restore message): payments and closes
    // come back with their invoices without counting as modules.
    if (!estTableModule(module.table)) continue;
    tablesRestaurees++;
    lignesRestaurees += lignes.length;
  }
  let structure: Structure | null = null;
  const brute = source.structure;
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
