// The first screenful of each large module list, kept in meta, so that the next start paints it
// without waiting for the whole table (twenty thousand records take over a second to read on a
// slow PC). It is only ever shown while the table is provably as it was when it was written:
// the token holds the journal's last entry (every save and deletion outside training mode
// appends one in its own transaction) and the epoch of changes that do not journal (training
// saves, restores, received packages and markers, examples, upgrades), which those writes renew
// in their own transaction. The table's count is not in it: counting twenty thousand records
// costs the database about as much as a tenth of reading them, on the path of every open.
import { unwrap } from 'idb';
import type { Fiche } from '../model/types';
import { uuid } from '../platform/crypto';
import { INDEX_ORDRE_JOURNAL, ouvrirBase } from './base';
import { rangDeCle } from './cles';
import { resultatRequete } from './transaction';

const PREFIXE = 'premier_ecran:';
export const CLE_EPOQUE_TABLES = 'epoque_tables';
export const clePremierEcran = (table: string) => PREFIXE + table;
// Beside it, written in the same transaction: its view and token alone, so that finding it
// current does not read its records.
const cleEtat = (table: string) => `${PREFIXE}etat:${table}`;

export interface JetonTable {
  /** Primary key of the journal's last entry, null for an empty journal. */
  journal: string | null;
  epoque: string | null;
}

/** What the list of one table shows first in its default view, outside training mode. */
export interface PremierEcran {
  /** Names the order and size the rows were picked for: the screen uses them only if it
   *  would pick the same. */
  vue: string;
  fiches: Fiche[];
  /** Records of the list (outside training mode). */
  total: number;
  /** Every record of the list is an example. */
  exemples: boolean;
}

interface Conserve extends PremierEcran {
  jeton: JetonTable;
}

/** Renews the epoch in a transaction that writes a module table without journaling, so that
 *  no kept screenful survives it. The transaction must include meta. */
export function marquerChangementTables(tx: { objectStore(nom: string): { put(valeur: unknown): unknown } }): void {
  const requete = tx.objectStore('meta').put({ cle: CLE_EPOQUE_TABLES, valeur: uuid() });
  // A refused put aborts the transaction, which reports it; the promise idb makes of it must
  // not be left rejected.
  if (requete instanceof Promise) requete.catch(() => {});
}

/** The same, in a transaction of its own, after a write announced by another page or made
 *  behind the store's back. */
export function renouvelerEpoqueTables(): void {
  void (async () => {
    const tx = (await brute()).transaction('meta', 'readwrite');
    marquerChangementTables(tx);
    tx.commit();
  })().catch(() => {
    /* the database is closing: the next one opened is read afresh */
  });
}

const texteOuNul = (v: unknown): string | null => (typeof v === 'string' ? v : null);

/** The token, read through a transaction over the table, the journal and meta. */
async function jetonDans(tx: IDBTransaction): Promise<JetonTable> {
  const [curseur, epoque] = await Promise.all([
    resultatRequete(tx.objectStore('journal').index(INDEX_ORDRE_JOURNAL).openKeyCursor(null, 'prev')),
    resultatRequete(tx.objectStore('meta').get(CLE_EPOQUE_TABLES)),
  ]);
  return {
    journal: curseur ? String(curseur.primaryKey) : null,
    epoque: texteOuNul((epoque as { valeur?: unknown } | undefined)?.valeur),
  };
}

const brute = async (): Promise<IDBDatabase> => unwrap(await ouvrirBase());

/**
 * The token of the table as it is now. A read of the records started right after (same task)
 * sees at least what this saw: a write that lands between the two only makes the token older
 * than the records, and such a token never matches again.
 */
export function lireJetonTable(db: IDBDatabase, table: string): Promise<JetonTable> {
  return jetonDans(db.transaction([table, 'journal', 'meta'], 'readonly'));
}

const memesJetons = (a: JetonTable, b: JetonTable) => a.journal === b.journal && a.epoque === b.epoque;

function estConserve(v: unknown): v is Conserve {
  const c = v as Partial<Conserve> | null;
  return (
    typeof c === 'object' &&
    c !== null &&
    typeof c.vue === 'string' &&
    Array.isArray(c.fiches) &&
    typeof c.total === 'number' &&
    typeof c.exemples === 'boolean' &&
    typeof c.jeton === 'object' &&
    c.jeton !== null
  );
}

/** The kept first screenful of the table when nothing changed the table since it was written;
 *  undefined otherwise (none kept, unreadable, or stale). One small read. */
export async function lirePremierEcran(table: string): Promise<PremierEcran | undefined> {
  const db = await brute();
  const tx = db.transaction([table, 'journal', 'meta'], 'readonly');
  const [entree, jeton] = await Promise.all([
    resultatRequete(tx.objectStore('meta').get(clePremierEcran(table))),
    jetonDans(tx),
  ]);
  const conserve = (entree as { valeur?: unknown } | undefined)?.valeur;
  if (!estConserve(conserve) || !memesJetons(conserve.jeton, jeton)) return undefined;
  const { vue, fiches, total, exemples } = conserve;
  return { vue, fiches, total, exemples };
}

/** Whether the kept screenful of the table is of this view and current. */
export async function premierEcranAJour(table: string, vue: string): Promise<boolean> {
  const tx = (await brute()).transaction([table, 'journal', 'meta'], 'readonly');
  const [entree, jeton] = await Promise.all([
    resultatRequete(tx.objectStore('meta').get(cleEtat(table))),
    jetonDans(tx),
  ]);
  const etat = (entree as { valeur?: { vue?: unknown; jeton?: JetonTable } } | undefined)?.valeur;
  return etat?.vue === vue && !!etat.jeton && memesJetons(etat.jeton, jeton);
}

/** The record of `id` in records held in primary-key order. */
function ficheDeCle(liste: readonly Fiche[], id: string): Fiche | undefined {
  const fiche = liste[rangDeCle(liste, id)];
  return fiche?.id === id ? fiche : undefined;
}

/** Journal entries walked back from the end before giving up: past that, the next cold read
 *  writes the screenful again. */
const MARCHE_MAX = 500;

/**
 * Whether `fiches` (the table in primary-key order, as this page holds it) is the table as it
 * is in the transaction, given that it was at `jeton`: no non-journaled write since (epoch),
 * the same count, and for every record a save named since, the same write (op_uuid) on both
 * sides. A record deleted since is named by no save, but equal counts with every record added
 * since present on both sides leave no room for a deletion only one side saw.
 */
async function copieConforme(
  tx: IDBTransaction,
  table: string,
  fiches: readonly Fiche[],
  jeton: JetonTable,
  actuel: JetonTable,
): Promise<boolean> {
  if (actuel.epoque !== jeton.epoque) return false;
  if ((await resultatRequete(tx.objectStore(table).count())) !== fiches.length) return false;
  if (actuel.journal === jeton.journal) return true;
  const prefixe = `${table}:`;
  const nommes = new Set<string>();
  let curseur = await resultatRequete(tx.objectStore('journal').index(INDEX_ORDRE_JOURNAL).openCursor(null, 'prev'));
  for (let pas = 0; ; pas++) {
    if (!curseur) return jeton.journal === null;
    if (String(curseur.primaryKey) === jeton.journal) break;
    if (pas >= MARCHE_MAX) return false;
    const cible = String((curseur.value as { cible?: unknown }).cible ?? '');
    if (cible.startsWith(prefixe)) nommes.add(cible.slice(prefixe.length));
    curseur.continue();
    curseur = await resultatRequete(curseur.request as IDBRequest<IDBCursorWithValue | null>);
  }
  const magasin = tx.objectStore(table);
  const stockes = await Promise.all([...nommes].map((id) => resultatRequete(magasin.get(id))));
  return [...nommes].every((id, i) => {
    const stocke = stockes[i] as Fiche | undefined;
    const tenue = ficheDeCle(fiches, id);
    return stocke === undefined ? tenue === undefined : tenue !== undefined && tenue.op_uuid === stocke.op_uuid;
  });
}

/**
 * Writes `premier`, picked from the table held in memory (`fiches`, known to be the table at
 * `jeton`), in one transaction that first proves the held records are still the stored ones;
 * null removes the kept screenful. Resolves with the token the held records now stand at, or
 * null when that could not be proved (nothing written).
 */
export async function conserverPremierEcran(
  table: string,
  fiches: readonly Fiche[],
  jeton: JetonTable,
  premier: PremierEcran | null,
): Promise<JetonTable | null> {
  const db = await brute();
  const tx = db.transaction([table, 'journal', 'meta'], 'readwrite');
  const fin = new Promise<boolean>((ok) => {
    tx.oncomplete = () => ok(true);
    tx.onabort = () => ok(false);
  });
  try {
    const actuel = await jetonDans(tx);
    if (!(await copieConforme(tx, table, fiches, jeton, actuel))) {
      tx.commit();
      await fin;
      return null;
    }
    const meta = tx.objectStore('meta');
    if (premier) {
      meta.put({ cle: clePremierEcran(table), valeur: { ...premier, jeton: actuel } });
      meta.put({ cle: cleEtat(table), valeur: { vue: premier.vue, jeton: actuel } });
    } else {
      meta.delete(clePremierEcran(table));
      meta.delete(cleEtat(table));
    }
    tx.commit();
    return (await fin) ? actuel : null;
  } catch {
    try {
      tx.abort();
    } catch {
      /* already over */
    }
    return null;
  }
}
