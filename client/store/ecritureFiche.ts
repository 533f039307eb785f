// The save of one module record, in one read-write transaction over the module table, the
// journal and meta, made of bare IndexedDB requests: each request costs the page about as much
// as the next, so a save makes as few as it can and sends those that do not wait for an answer
// together. The record, its tombstone and its journal entry commit or roll back together.
import type { Fiche } from '../model/types';
import { instantIso } from '../model/dates';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { INDEX_ORDRE_JOURNAL } from './base';
import { entreeApres, lireDerniereEntree } from './journal';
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
import type { EntreeJournal } from './types';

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

// The journal entry this page's saves appended last, per connection (see `ecrireNouvelle`).
// Entries are only ever added, never changed nor deleted; a new connection starts empty.
let queueConnue: { base: IDBDatabase; entree: EntreeJournal } | null = null;

/** Whether the journal's last key is still that of `entree`: nothing appended since. */
async function queueInchangee(journal: IDBObjectStore, entree: EntreeJournal): Promise<boolean> {
  const curseur = await resultatRequete(journal.index(INDEX_ORDRE_JOURNAL).openKeyCursor(null, 'prev'));
  const [horodatage, seq] = curseur && Array.isArray(curseur.key) ? curseur.key : [];
  return curseur?.primaryKey === entree.id && horodatage === entree.horodatage && seq === entree.seq;
}

/**
 * A new record's save in one exchange with the database: the record, the tombstone check, the
 * check of the journal's tail kept by this page and the journal entry chained to it all leave
 * at once, where the usual save waits for the tail before it writes the entry. When the id is
 * taken or something was appended since, the transaction is abandoned before it commits and
 * null comes back: nothing was written, and the save is made again the usual way.
 */
async function ecrireNouvelle(
  db: IDBDatabase,
  table: string,
  neuve: Fiche,
  derniere: EntreeJournal,
  utilisateur: string,
): Promise<Fiche | null> {
  const tx = db.transaction([table, 'journal', 'meta'], 'readwrite');
  const fin = finDeTransaction(tx);
  fin.catch(() => {}); // observed below; avoids an unhandled rejection while the save runs
  try {
    const journal = tx.objectStore('journal');
    const id = String(neuve.id);
    const details = `version=${String(neuve.version_enregistrement)}`;
    const entree = entreeApres(derniere, utilisateur, 'CREATION', `${table}:${id}`, details);
    // No commit is asked for: the transaction stays open until the answers have been read.
    const [ajoutee, aUnMarqueur, inchangee] = await Promise.all([
      ajouterSiAbsente(tx.objectStore(table), neuve),
      aUnTombstone(tx, table, id),
      queueInchangee(journal, derniere),
      resultatRequete(journal.add(entree)),
    ]);
    if (!ajoutee || !inchangee) {
      tx.abort();
      await fin.catch(() => {});
      return null;
    }
    if (aUnMarqueur) {
      const reste = retirerTombstone(await lireListeTombstonesBrute(tx), table, id);
      if (reste) await ecrireListeTombstonesBrute(tx, reste);
    }
    terminerRequetes(tx);
    await fin;
    queueConnue = { base: db, entree };
    return neuve;
  } catch (erreur) {
    try {
      tx.abort();
    } catch {
      /* already finished or aborted */
    }
    throw erreur;
  }
}

/** Saves a record through `db` and resolves with it once committed (see `enregistrerFiche`). */
export async function ecrireFiche(
  db: IDBDatabase,
  table: string,
  valeurs: Fiche,
  utilisateur: string,
  formation: boolean,
): Promise<Fiche> {
  const derniere = queueConnue?.base === db ? queueConnue.entree : null;
  if (derniere && !formation && supposeeNouvelle(valeurs)) {
    const id = enTexte(valeurs.id) || uuid();
    const op = enTexte(valeurs.op_uuid) || uuid();
    const neuve = construireFiche(valeurs, undefined, id, op, instantIso(maintenant()), false);
    const fiche = await ecrireNouvelle(db, table, neuve, derniere, utilisateur);
    if (fiche) return fiche;
  }
  return ecrireFicheEnLisant(db, table, valeurs, utilisateur, formation);
}

/** The save that reads what it needs (the stored record if any, the journal's tail) first. */
async function ecrireFicheEnLisant(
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
    const action = stocke ? 'MODIFICATION' : 'CREATION';
    const details = `version=${String(fiche.version_enregistrement)}`;
    const entree = formation ? null : entreeApres(derniere, utilisateur, action, `${table}:${id}`, details);
    if (entree) tx.objectStore('journal').add(entree);
    terminerRequetes(tx);
    await fin;
    if (entree) queueConnue = { base: db, entree };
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
