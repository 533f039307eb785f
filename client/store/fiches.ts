// The record envelope of the five module tables (id, op_uuid, versions, instants, example and
// training flags) and its writes. Save and delete run in ONE read-write transaction over the
// module table, the journal and meta, awaiting nothing but IndexedDB requests inside it: the
// record, the tombstone list and the journal entry commit or roll back together. The save's
// transaction itself is in ecritureFiche.ts.
import { unwrap } from 'idb';
import type { Fiche } from '../model/types';
import { instantIso } from '../model/dates';
import { maintenant } from '../platform/horloge';
import { ouvrirBase } from './base';
import { remplacerDansCopie, retirerDeCopie, suivreEcriture } from './copiesTables';
import { ecrireFiche } from './ecritureFiche';
import { ajouterDansTransaction } from './journal';
import { fusionnerListeTombstones } from './tombstones';
import { dansTransaction, ecrireListeTombstones, exigerTableModule, lireListeTombstones } from './transaction';
import type { Tombstone } from './types';

export async function lireFiche(table: string, id: string): Promise<Fiche | undefined> {
  exigerTableModule(table);
  const db = await ouvrirBase();
  return (await db.get(table, id)) as Fiche | undefined;
}

/**
 * Creates or updates a record and returns it as stored. A save that brings the stored
 * record's op_uuid is a replay: the stored record comes back and nothing is written.
 * Outside training mode it also clears the record's tombstone and journals
 * CREATION / MODIFICATION, all in the same transaction.
 */
export async function enregistrerFiche(
  table: string,
  valeurs: Fiche,
  utilisateur: string,
  formation = false,
): Promise<Fiche> {
  exigerTableModule(table);
  const db = unwrap(await ouvrirBase());
  return suivreEcriture(table, ecrireFiche(db, table, valeurs, utilisateur, formation), remplacerDansCopie);
}

/** Deletes the given ids (missing ones included in the count), leaves one tombstone per id
 *  and one SUPPRESSION_GROUPEE entry, in one transaction. Returns the number of ids given. */
export async function supprimerFiches(table: string, ids: readonly string[], utilisateur: string): Promise<number> {
  exigerTableModule(table);
  if (ids.length === 0) return 0;
  const suppression = dansTransaction([table, 'journal', 'meta'], async (tx) => {
    const deletedAt = instantIso(maintenant());
    const magasin = tx.objectStore(table);
    for (const id of ids) await magasin.delete(String(id));
    const nouveaux: Tombstone[] = ids.map((id) => ({
      table,
      id: String(id),
      deleted_at: deletedAt,
      deleted_by: String(utilisateur),
    }));
    await ecrireListeTombstones(tx, fusionnerListeTombstones(await lireListeTombstones(tx), nouveaux));
    await ajouterDansTransaction(
      tx.objectStore('journal'),
      utilisateur,
      'SUPPRESSION_GROUPEE',
      table,
      `nb=${ids.length}`,
    );
    return ids.length;
  });
  return suivreEcriture(table, suppression, (copie) => retirerDeCopie(copie, ids));
}
