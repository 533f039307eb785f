// The save of one module record, in one read-write transaction over the module table, the
// journal and meta, made of bare IndexedDB requests: each request costs the page about as much
// as the next, so a save makes as few as it can and sends those that do not wait for an answer
// together. The record, its tombstone and its journal entry commit or roll back together.
import type { Fiche } from '../model/types';
import { instantIso } from '../model/dates';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { entreeApres, lireDerniereEntree } from './journal';
import { marquerChangementTables } from './premierEcranConserve';
import { retirerTombstone } from './tombstones';
import {
  aUnTombstone,
  ecrireListeTombstonesBrute,
  enTexte,
  finDeTransaction,
  lireListeTombstonesBrute,
  resultatRequete,
  terminerRequetes,
} from './transaction';

/**
 * The record a save writes: the stored one (if any) overlaid by the given values, with the
 * envelope the store owns. Given versions and instants are ignored; `est_exemple` comes from
 * the values if present, else from the stored record.
 */
export function construireFiche(
  valeurs: Fiche,
  stocke: Fiche | undefined,
  id: string,
  op: string,
  maintenantIso: string,
  formation: boolean,
): Fiche {
  const donnees: Fiche = { ...valeurs };
  delete donnees.version_enregistrement;
  delete donnees.cree_le;
  delete donnees.modifie_le;
  const versionStockee = stocke?.version_enregistrement;
  const version = typeof versionStockee === 'number' && Number.isFinite(versionStockee) ? versionStockee + 1 : 1;
  return {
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
}

/**
 * Whether a save should add the record without reading it first: its id was just drawn, or
 * the values carry no stored version (a record never saved, as at the counter). Only a guess
 * about speed: an add that finds the id taken writes nothing, and the save reads the record.
 */
export function supposeeNouvelle(valeurs: Fiche): boolean {
  return (
    !enTexte(valeurs.id) || valeurs.version_enregistrement === undefined || valeurs.version_enregistrement === null
  );
}

/** Adds the record; false (and the transaction goes on) when its id is already stored. */
function ajouterSiAbsente(magasin: IDBObjectStore, fiche: Fiche): Promise<boolean> {
  return new Promise((ok, ko) => {
    const requete = magasin.add(fiche);
    requete.onsuccess = () => ok(true);
    requete.onerror = (evenement) => {
      if (requete.error?.name !== 'ConstraintError') return ko(requete.error);
      // A refused request left unhandled would abort the whole transaction.
      evenement.preventDefault();
      evenement.stopPropagation();
      ok(false);
    };
  });
}

/** Saves a record through `db` and resolves with it once committed (see `enregistrerFiche`). */
export async function ecrireFiche(
  db: IDBDatabase,
  table: string,
  valeurs: Fiche,
  utilisateur: string,
  formation: boolean,
): Promise<Fiche> {
  const tx = db.transaction([table, 'journal', 'meta'], 'readwrite');
  const fin = finDeTransaction(tx);
  fin.catch(() => {}); // observed below; avoids an unhandled rejection while the save runs
  try {
    const maintenantIso = instantIso(maintenant());
    const id = enTexte(valeurs.id) || uuid();
    const op = enTexte(valeurs.op_uuid) || uuid();
    const magasin = tx.objectStore(table);
    const neuve = supposeeNouvelle(valeurs)
      ? construireFiche(valeurs, undefined, id, op, maintenantIso, formation)
      : null;
    // Everything that needs no answer leaves at once: the reads, and the record itself when it
    // is new. Requests of a transaction run in the order they are made.
    const [premiere, aUnMarqueur, derniere] = await Promise.all([
      neuve ? ajouterSiAbsente(magasin, neuve) : resultatRequete(magasin.get(id)),
      formation ? false : aUnTombstone(tx, table, id),
      formation ? undefined : lireDerniereEntree(tx.objectStore('journal')),
    ]);
    const ajoutee = premiere === true;
    const stocke = ajoutee
      ? undefined
      : ((premiere === false ? await resultatRequete(magasin.get(id)) : premiere) as Fiche | undefined);
    if (stocke && stocke.op_uuid === op) {
      terminerRequetes(tx);
      await fin;
      return stocke;
    }
    const fiche = ajoutee && neuve ? neuve : construireFiche(valeurs, stocke, id, op, maintenantIso, formation);
    // The list is read (2 000 objects at most) only when the index names this record.
    if (aUnMarqueur) {
      const reste = retirerTombstone(await lireListeTombstonesBrute(tx), table, id);
      if (reste) await ecrireListeTombstonesBrute(tx, reste);
    }
    // The last writes go with the commit, none waiting for the other's answer: a refused one
    // aborts the transaction, and its error is the one the save rejects with.
    if (!ajoutee) magasin.put(fiche);
    // Training saves journal nothing: the epoch stands in for the journal's tail.
    if (formation) marquerChangementTables(tx);
    if (!formation) {
      const action = stocke ? 'MODIFICATION' : 'CREATION';
      const details = `version=${String(fiche.version_enregistrement)}`;
      tx.objectStore('journal').add(entreeApres(derniere, utilisateur, action, `${table}:${id}`, details));
    }
    terminerRequetes(tx);
    await fin;
    return fiche;
  } catch (erreur) {
    try {
      tx.abort();
    } catch {
      /* already finished or aborted */
    }
    throw erreur;
  }
}
