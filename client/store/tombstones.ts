// Deletion markers: one list, at most one entry per (table, id) in order of first insertion,
// bounded to the last MAX_TOMBSTONES entries. Pure rules; the store reads and writes the list.
import type { Tombstone } from './types';

export const CLE_TOMBSTONES = 'tombstones_sync';
export const MAX_TOMBSTONES = 2000;
/** Beside the list, written with it: the (table, id) keys of its entries as one text, so that a
 *  save can learn whether its record has a marker without reading 2 000 objects back. */
export const CLE_INDEX_TOMBSTONES = 'tombstones_cles';
export const CLE_VERSION_TOMBSTONES = 'tombstones_version';

const cle = (t: Tombstone) => `${t.table}|${t.id}`;

// JSON escapes line breaks, so one key per line can never be confused with two.
const cleIndex = (table: unknown, id: unknown) => JSON.stringify([String(table), String(id)]);

/** The index text of a list: one key per line, with a line break before and after each. */
export function indexTombstones(liste: readonly Tombstone[]): string {
  return `\n${liste.map((t) => cleIndex(t.table, t.id)).join('\n')}\n`;
}

/** Whether the index text names that record. */
export function indexNomme(index: string, table: string, id: string): boolean {
  return index.includes(`\n${cleIndex(table, id)}\n`);
}

function estObjet(v: unknown): v is Tombstone {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** The stored value as a list: anything that is not a list reads as empty. */
export function commeListeTombstones(valeur: unknown): Tombstone[] {
  return Array.isArray(valeur) ? valeur.filter(estObjet) : [];
}

/**
 * Merges received entries into the list: an entry whose table and id are already present
 * replaces it in place, others are appended; then only the last `max` remain.
 * Entries that are not objects are skipped (they would carry no table nor id).
 */
export function fusionnerListeTombstones(
  existante: readonly Tombstone[],
  recus: readonly unknown[],
  max = MAX_TOMBSTONES,
): Tombstone[] {
  const liste = existante.filter(estObjet).slice();
  const position = new Map<string, number>();
  liste.forEach((t, i) => position.set(cle(t), i));
  for (const t of recus) {
    if (!estObjet(t)) continue;
    const k = cle(t);
    const i = position.get(k);
    if (i === undefined) {
      position.set(k, liste.length);
      liste.push(t);
    } else {
      liste[i] = t;
    }
  }
  return liste.length > max ? liste.slice(liste.length - max) : liste;
}

/** The list without the entries of that record, or null when none was there. */
export function retirerTombstone(liste: readonly Tombstone[], table: string, id: string): Tombstone[] | null {
  const reste = liste.filter((t) => !(t.table === table && t.id === id));
  return reste.length === liste.length ? null : reste;
}
