// Deletion markers: one list, at most one entry per (table, id) in order of first insertion,
// bounded to the MAX_TOMBSTONES most recent deletions (by `deleted_at`, not by arrival, so that
// a batch of received markers cannot push newer ones out). Pure rules; the store reads and
// writes the list.
import { estTableFiches } from '../model/catalogue';
import { estObjet } from '../model/valeurs';
import type { Tombstone } from './types';

export const CLE_TOMBSTONES = 'tombstones_sync';
export const MAX_TOMBSTONES = 2000;
/** Beside the list, written with it: the (table, id) keys of its entries as one text, so that a
 *  save can learn whether its record has a marker without reading 2 000 objects back. */
export const CLE_INDEX_TOMBSTONES = 'tombstones_cles';
export const CLE_VERSION_TOMBSTONES = 'tombstones_version';
/** A received marker may be dated this far ahead of the clock (devices' clocks drift), no more. */
export const AVANCE_MAX_TOMBSTONE_MS = 24 * 60 * 60 * 1000;

const INSTANT_ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,3})?Z$/;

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

/** Only the shape of a plain object is checked here: members are read with care. */
const estTombstone = (v: unknown): v is Tombstone => estObjet(v);

/** The stored value as a list: anything that is not a list reads as empty. */
export function commeListeTombstones(valeur: unknown): Tombstone[] {
  return Array.isArray(valeur) ? valeur.filter(estTombstone) : [];
}

/**
 * A marker received from another device in its stored form, or null when it cannot be one:
 * a module table, a non-empty text id, and an ISO UTC instant no more than a day ahead of
 * `maintenantMs`. A missing or non-text `deleted_by` reads as empty; other members are dropped.
 */
export function tombstoneRecue(v: unknown, maintenantMs: number): Tombstone | null {
  if (!estObjet(v)) return null;
  const { table, id, deleted_at, deleted_by } = v;
  if (typeof table !== 'string' || !estTableFiches(table) || typeof id !== 'string' || !id) return null;
  if (typeof deleted_at !== 'string' || !INSTANT_ISO.test(deleted_at)) return null;
  const quand = Date.parse(deleted_at);
  if (!Number.isFinite(quand) || quand > maintenantMs + AVANCE_MAX_TOMBSTONE_MS) return null;
  return { table, id, deleted_at, deleted_by: typeof deleted_by === 'string' ? deleted_by : '' };
}

/** The received entries that pass `tombstoneRecue`, as stored. */
export function tombstonesRecues(recus: readonly unknown[], maintenantMs: number): Tombstone[] {
  const valides: Tombstone[] = [];
  for (const v of recus) {
    const t = tombstoneRecue(v, maintenantMs);
    if (t) valides.push(t);
  }
  return valides;
}

/** Milliseconds of a marker's deletion; a stored value that is not an instant counts as oldest. */
function age(t: Tombstone): number {
  const ms = typeof t.deleted_at === 'string' ? Date.parse(t.deleted_at) : NaN;
  return Number.isFinite(ms) ? ms : -Infinity;
}

/** The `max` most recent deletions of the list, in list order; among equal times the earlier
 *  arrivals go first. */
function garderLesPlusRecentes(liste: Tombstone[], max: number): Tombstone[] {
  if (liste.length <= max) return liste;
  const rangs = liste.map((t, i) => ({ ms: age(t), i }));
  rangs.sort((a, b) => b.ms - a.ms || b.i - a.i);
  const gardes = new Set(rangs.slice(0, max).map((r) => r.i));
  return liste.filter((_, i) => gardes.has(i));
}

/**
 * Merges entries into the list: an entry whose table and id are already present replaces it in
 * place, others are appended; then only the `max` most recent deletions remain. Entries that
 * are not objects are skipped (they would carry no table nor id); received markers are checked
 * with `tombstonesRecues` before they come here.
 */
export function fusionnerListeTombstones(
  existante: readonly Tombstone[],
  recus: readonly unknown[],
  max = MAX_TOMBSTONES,
): Tombstone[] {
  const liste = existante.filter(estTombstone).slice();
  const position = new Map<string, number>();
  liste.forEach((t, i) => position.set(cle(t), i));
  for (const t of recus) {
    if (!estTombstone(t)) continue;
    const k = cle(t);
    const i = position.get(k);
    if (i === undefined) {
      position.set(k, liste.length);
      liste.push(t);
    } else {
      liste[i] = t;
    }
  }
  return garderLesPlusRecentes(liste, max);
}

/** The list without the entries of that record, or null when none was there. */
export function retirerTombstone(liste: readonly Tombstone[], table: string, id: string): Tombstone[] | null {
  const reste = liste.filter((t) => !(t.table === table && t.id === id));
  return reste.length === liste.length ? null : reste;
}
