// The append-only audit journal. Each entry's digest chains to the previous one's; entries
// are ordered by horodatage, then by `seq` (an append counter kept beside the digested
// fields), and a new entry's horodatage never goes below the last one's, so that reading by
// [horodatage, seq] always gives append order. Appends compute the digest synchronously so
// they can run inside any IndexedDB transaction without committing it early.
import { unwrap, type IDBPObjectStore } from 'idb';
import { instantIso } from '../model/dates';
import { sha256Hex, uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { INDEX_ORDRE_JOURNAL, ouvrirBase } from './base';
import { resultatRequete } from './transaction';
import type { EntreeJournal, VerificationJournal } from './types';

export const GENESE = '0'.repeat(64);

/** Digest of an entry: SHA-256 over the six fields joined by "|". */
export function empreinteEntree(
  hashPrecedent: string,
  horodatage: string,
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): string {
  return sha256Hex([hashPrecedent, horodatage, utilisateur, action, cible, details].map(String).join('|'));
}

/** Checks a chain given in ascending order; reports only the first bad entry. */
export function verifierChaine(entrees: readonly EntreeJournal[]): VerificationJournal {
  let attendu = GENESE;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i]!;
    if (e.hash_precedent !== attendu) return { intact: false, total: entrees.length, anomalieIndex: i };
    const calcule = empreinteEntree(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details);
    if (calcule !== e.hash_courant) return { intact: false, total: entrees.length, anomalieIndex: i };
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}

/** Ascending journal order: horodatage, then append counter (stable for equal pairs). */
export function comparerEntrees(a: EntreeJournal, b: EntreeJournal): number {
  const ha = String(a.horodatage);
  const hb = String(b.horodatage);
  if (ha !== hb) return ha < hb ? -1 : 1;
  return (a.seq ?? 0) - (b.seq ?? 0);
}

type MagasinJournal = IDBPObjectStore<unknown, string[], 'journal', 'readwrite'>;

/**
 * Appends one entry through a journal store of an open read-write transaction. Only
 * IndexedDB requests are awaited, so the caller's transaction stays alive; since the read of
 * the last entry and the write share the transaction, two appends never chain to the same
 * previous entry. The entry is added (never put): an id collision fails the transaction.
 */
export async function ajouterDansTransaction(
  magasin: MagasinJournal,
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  const entree = entreeApres(await lireDerniereEntree(unwrap(magasin)), utilisateur, action, cible, details);
  await magasin.add(entree);
  return entree;
}

/** The last entry in journal order, read through the transaction that will append after it. */
export async function lireDerniereEntree(magasin: IDBObjectStore): Promise<EntreeJournal | undefined> {
  const curseur = await resultatRequete(magasin.index(INDEX_ORDRE_JOURNAL).openCursor(null, 'prev'));
  return curseur?.value as EntreeJournal | undefined;
}

/** The entry that follows `derniere`, built without touching the database: a caller that
 *  read the last entry in its own transaction adds it there. */
export function entreeApres(
  derniere: EntreeJournal | undefined,
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): EntreeJournal {
  const precedent = derniere ? String(derniere.hash_courant) : GENESE;
  let horodatage = instantIso(maintenant());
  if (derniere && String(derniere.horodatage) > horodatage) horodatage = String(derniere.horodatage);
  const seq = derniere && Number.isFinite(derniere.seq) ? derniere.seq! + 1 : 1;
  return {
    id: uuid(),
    horodatage,
    utilisateur: String(utilisateur),
    action: String(action),
    cible: String(cible),
    details: String(details),
    hash_precedent: precedent,
    hash_courant: empreinteEntree(precedent, horodatage, utilisateur, action, cible, details),
    seq,
  };
}

/** Appends an entry in a transaction of its own, atomic with respect to other appends. */
export async function ajouterJournal(
  utilisateur: string,
  action: string,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  const db = await ouvrirBase();
  const tx = db.transaction('journal', 'readwrite');
  const entree = await ajouterDansTransaction(tx.objectStore('journal'), utilisateur, action, cible, details);
  await tx.done;
  return entree;
}

/** Every entry in ascending order. Read from the table itself, not from the ordering index,
 *  so that an entry stripped of its `seq` cannot drop out of the verification. */
export async function lireJournal(): Promise<EntreeJournal[]> {
  const db = await ouvrirBase();
  const tout = (await db.getAll('journal')) as EntreeJournal[];
  return tout.sort(comparerEntrees);
}

export async function verifierJournal(): Promise<VerificationJournal> {
  return verifierChaine(await lireJournal());
}

/** The n newest entries, newest first. */
export async function lireDernieresEntrees(n = 80): Promise<EntreeJournal[]> {
  const db = await ouvrirBase();
  const resultat: EntreeJournal[] = [];
  if (n <= 0) return resultat;
  const tx = db.transaction('journal', 'readonly');
  let curseur = await tx.store.index(INDEX_ORDRE_JOURNAL).openCursor(null, 'prev');
  while (curseur && resultat.length < n) {
    resultat.push(curseur.value as EntreeJournal);
    curseur = await curseur.continue();
  }
  await tx.done;
  return resultat;
}
