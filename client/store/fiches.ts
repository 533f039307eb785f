// The record envelope of the five module tables (id, op_uuid, versions, instants, example and
// training flags) and its writes. Save and delete run in ONE read-write transaction over the
// module table, the journal and meta, awaiting nothing but IndexedDB requests inside it: the
// record, the tombstone list and the journal entry commit or roll back together.
import { unwrap } from 'idb';
import type { Fiche } from '../model/types';
import { instantIso } from '../model/dates';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { ouvrirBase } from './base';
import { remplacerDansCopie, retirerDeCopie, suivreEcriture } from './copiesTables';
import { ajouterDansTransaction, entreeApres, lireDerniereEntree } from './journal';
import { fusionnerListeTombstones, retirerTombstone } from './tombstones';
import {
  dansTransaction,
  ecrireEtTerminer,
  ecrireListeTombstones,
  enTexte,
  exigerTableModule,
  lireListeTombstones,
  aUnTombstone,
  resultatRequete,
} from './transaction';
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
  const enregistrement = dansTransaction([table, 'journal', 'meta'], async (tx) => {
    const maintenantIso = instantIso(maintenant());
    const id = enTexte(valeurs.id) || uuid();
    const op = enTexte(valeurs.op_uuid) || uuid();
    const natif = unwrap(tx);
    const magasin = natif.objectStore(table);
    // The three reads leave together: each await is a round trip to the database, and none
    // of them depends on another. Requests of a transaction run in the order they are made.
    const [lue, aUnMarqueur, derniere] = await Promise.all([
      resultatRequete(magasin.get(id)),
      formation ? false : aUnTombstone(tx, table, id),
      formation ? undefined : lireDerniereEntree(tx.objectStore('journal')),
    ]);
    const stocke = lue as Fiche | undefined;
    if (stocke && stocke.op_uuid === op) return stocke;

    const donnees: Fiche = { ...valeurs };
    delete donnees.version_enregistrement;
    delete donnees.cree_le;
    delete donnees.modifie_le;
    const versionStockee = stocke?.version_enregistrement;
    const version = typeof versionStockee === 'number' && Number.isFinite(versionStockee) ? versionStockee + 1 : 1;
    const fiche: Fiche = {
      ...(stocke ?? {}),
      ...donnees,
      id,
      op_uuid: op,
      version_enregistrement: version,
      cree_le: stocke?.cree_le ?? maintenantIso,
      modifie_le: maintenantIso,
      est_exemple: 'est_exemple' in valeurs ? valeurs.est_exemple : (stocke?.est_exemple ?? false),
      est_formation: formation,
    };
    // The list is read (2 000 objects at most) only when the index names this record.
    if (!formation && aUnMarqueur) {
      const reste = retirerTombstone(await lireListeTombstones(tx), table, id);
      if (reste) await ecrireListeTombstones(tx, reste);
    }
    // The last writes go with the commit, none waiting for the other's answer: the requests
    // of a transaction run in the order they are made, and a refused one aborts all of them.
    const ecritures: Promise<unknown>[] = [resultatRequete(magasin.put(fiche))];
    if (!formation) {
      const action = stocke ? 'MODIFICATION' : 'CREATION';
      const entree = entreeApres(derniere, utilisateur, action, `${table}:${id}`, `version=${version}`);
      ecritures.push(resultatRequete(natif.objectStore('journal').add(entree)));
    }
    await ecrireEtTerminer(tx, ecritures);
    return fiche;
  });
  return suivreEcriture(table, enregistrement, remplacerDansCopie);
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
