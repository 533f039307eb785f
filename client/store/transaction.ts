// What every writer of module tables shares: the module-table check and one read-write
// transaction that commits or rolls back as a whole, with the tombstone list read and written
// inside it.
import { wrap, type IDBPDatabase, type IDBPTransaction } from 'idb';
import { estTableFiches } from '../model/catalogue';
import { ouvrirBase } from './base';
import {
  CLE_INDEX_TOMBSTONES,
  CLE_TOMBSTONES,
  CLE_VERSION_TOMBSTONES,
  commeListeTombstones,
  indexNomme,
  indexTombstones,
} from './tombstones';
import type { Tombstone } from './types';

export type Transaction = IDBPTransaction<unknown, string[], 'readwrite'>;

export function exigerTableModule(table: string): void {
  if (!estTableFiches(table)) throw new Error(`Table inconnue : ${String(table)}`);
}

export const enTexte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/**
 * Runs `travail` in one read-write transaction and resolves once it has committed. Any
 * failure (a refused request or an exception in between) aborts the whole transaction, so
 * nothing written by `travail` stays, and the promise rejects.
 */
export async function dansTransaction<T>(tables: string[], travail: (tx: Transaction) => Promise<T>): Promise<T> {
  const db: IDBPDatabase = await ouvrirBase();
  const tx = db.transaction(tables, 'readwrite');
  tx.done.catch(() => {}); // observed below; avoids an unhandled rejection while travail runs
  try {
    const resultat = await travail(tx);
    // Said at once, the backend commits as soon as the last request is done, without waiting
    // for the page to hear back from it first.
    terminerRequetes(tx);
    await tx.done;
    return resultat;
  } catch (erreur) {
    try {
      tx.abort();
    } catch {
      /* already finished or aborted */
    }
    throw erreur;
  }
}

/**
 * A request's result, without idb's wrapping, for the requests every save makes: idb's proxy
 * around each result and its two listeners per request were a quarter of a save's script
 * time at 4× CPU throttling. A refused request rejects with its own error.
 */
export function resultatRequete<T>(requete: IDBRequest<T>): Promise<T> {
  return new Promise((ok, ko) => {
    requete.onsuccess = () => ok(requete.result);
    requete.onerror = () => ko(requete.error);
  });
}

export function terminerRequetes(tx: Transaction | IDBTransaction): void {
  try {
    tx.commit();
  } catch {
    /* already committing */
  }
}

/** Settles when the transaction has committed (resolves) or aborted (rejects with its error). */
export function finDeTransaction(tx: IDBTransaction): Promise<void> {
  return new Promise((ok, ko) => {
    tx.oncomplete = () => ok();
    tx.onabort = () => ko(tx.error ?? new DOMException('Transaction annulée', 'AbortError'));
  });
}

/** The idb face of a transaction opened without it, for the rare paths written with idb. */
function avecIdb(tx: IDBTransaction): Transaction {
  const enveloppe = wrap(tx) as unknown as Transaction;
  enveloppe.done.catch(() => {}); // the caller observes the transaction's end itself
  return enveloppe;
}

/** The list read and written through a transaction opened without idb (a save's). */
export function lireListeTombstonesBrute(tx: IDBTransaction): Promise<Tombstone[]> {
  return lireListeTombstones(avecIdb(tx));
}

export function ecrireListeTombstonesBrute(tx: IDBTransaction, liste: Tombstone[]): Promise<void> {
  return ecrireListeTombstones(avecIdb(tx), liste);
}

export async function lireListeTombstones(tx: Transaction): Promise<Tombstone[]> {
  const enregistrement = (await tx.objectStore('meta').get(CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return commeListeTombstones(enregistrement?.valeur);
}

/** Every write of the list goes through here, so its index always matches it, and the list's
 *  version (a counter, read by saves instead of the index itself) moves with each write. */
export async function ecrireListeTombstones(tx: Transaction, liste: Tombstone[]): Promise<void> {
  const meta = tx.objectStore('meta');
  const version = ((await meta.get(CLE_VERSION_TOMBSTONES)) as { valeur?: unknown } | undefined)?.valeur;
  await Promise.all([
    meta.put({ cle: CLE_VERSION_TOMBSTONES, valeur: typeof version === 'number' ? version + 1 : 1 }),
    meta.put({ cle: CLE_INDEX_TOMBSTONES, valeur: indexTombstones(liste) }),
    meta.put({ cle: CLE_TOMBSTONES, valeur: liste }),
  ]);
}

// The index of the last version read, per connection: a save reads one number, and the index
// (tens of kilobytes with 2 000 markers) only after the list changed, here or in another page.
let indexConnu: { base: unknown; version: number; texte: string } | null = null;

/**
 * Whether the list holds a marker of that record, read from the index. A database written
 * before the index existed (a list but no version) has its index written here, once, from the
 * list.
 */
export async function aUnTombstone(tx: IDBTransaction, table: string, id: string): Promise<boolean> {
  const meta = tx.objectStore('meta');
  const version = ((await resultatRequete(meta.get(CLE_VERSION_TOMBSTONES))) as { valeur?: unknown } | undefined)
    ?.valeur;
  if (typeof version === 'number') {
    if (indexConnu?.base !== tx.db || indexConnu.version !== version) {
      const index = (await resultatRequete(meta.get(CLE_INDEX_TOMBSTONES))) as { valeur?: unknown } | undefined;
      indexConnu = { base: tx.db, version, texte: typeof index?.valeur === 'string' ? index.valeur : '' };
    }
    return indexNomme(indexConnu.texte, table, id);
  }
  const liste = await lireListeTombstonesBrute(tx);
  await ecrireListeTombstonesBrute(tx, liste);
  return indexNomme(indexTombstones(liste), table, id);
}
