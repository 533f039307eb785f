// The refresh path of a secondary device. The host answers a device that says which revision
// it holds (`depuis`) with only what changed since: records written, ids removed, and the
// structure or the account when they changed; or "not modified" (304) when nothing did. A
// delta is checked whole before anything is used, as a snapshot is: one bad record and the
// device keeps what it had.
import { TABLES_MODULES } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { estObjet } from '../../model/valeurs';
import type { Appel, Corps, RepereSnapshot } from './api';
import type { Tables } from './fileHorsLigne';

/** The marker of an answer that carries the host's start id and revision; null otherwise
 *  (an older host, a fake one): the device then keeps asking for the whole snapshot. */
export function repereDe(a: Appel): RepereSnapshot | null {
  if (a.etat !== 'reponse') return null;
  const { demarrage, revision } = a.corps;
  if (typeof demarrage !== 'string' || !/^[0-9a-f]{1,64}$/.test(demarrage)) return null;
  if (typeof revision !== 'number' || !Number.isSafeInteger(revision) || revision < 0) return null;
  return { demarrage, revision, etag: a.etag ?? '' };
}

/** Whether the answer is a delta from exactly what the device holds. */
export function estDeltaDe(corps: Corps, repere: RepereSnapshot | null): boolean {
  return corps.delta === true && !!repere && corps.demarrage === repere.demarrage && corps.depuis === repere.revision;
}

/**
 * The device's tables with a delta applied, or null when the delta is not what the host
 * sends (then nothing of it is used). Tables the delta does not touch keep their arrays, and
 * an upserted record takes the place of the one it replaces.
 */
export function tablesDuDelta(corps: Corps, base: Tables): Tables | null {
  const ecrits = corps.tables ?? {};
  const supprimes = corps.supprimes ?? {};
  if (!estObjet(ecrits) || !estObjet(supprimes)) return null;
  const tables: Tables = { ...base };
  for (const table of TABLES_MODULES) {
    const e = ecrits[table] ?? [];
    const s = supprimes[table] ?? [];
    if (!Array.isArray(e) || !e.every((f) => estObjet(f) && typeof f.id === 'string')) return null;
    if (!Array.isArray(s) || !s.every((id) => typeof id === 'string')) return null;
    if (e.length === 0 && s.length === 0) continue;
    const parId = new Map((e as Fiche[]).map((f) => [f.id as string, f]));
    const retires = new Set(s as string[]);
    const fiches: Fiche[] = [];
    for (const f of base[table] ?? []) {
      const id = f.id as string;
      if (retires.has(id)) continue;
      const nouvelle = parId.get(id);
      if (nouvelle) parId.delete(id);
      fiches.push(nouvelle ?? f);
    }
    for (const f of parId.values()) fiches.push(f);
    tables[table] = fiches;
  }
  return tables;
}
