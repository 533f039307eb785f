// The offline queue's entries and rules: changes a secondary device could not deliver, how they
// are checked and laid over the host's tables. The queue itself lives in the store's queue
// database (fileAppareil.ts); earlier versions kept it in local storage under CLE_FILE, which
// is read here once to carry it over. A queue that cannot be read whole (damaged text, entries
// written by another version of the application) is never thrown away: the text is kept aside
// under its own key and the entries that can still be sent are carried over.
import { TABLES_FICHES } from '../../model/catalogue';
import { instantIso } from '../../model/dates';
import type { Fiche } from '../../model/types';
import { estObjet } from '../../model/valeurs';
import { uuid } from '../../platform/crypto';
import { maintenant } from '../../platform/horloge';
import type { Stockage } from '../../platform/stockage';

export const CLE_FILE = 'korval-wifi-offline-queue';
export const CLE_FILE_ECARTEE = 'korval-wifi-offline-queue-illisible';

export interface ChangementWifi {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
  cree_le: string;
}

export type Tables = Record<string, Fiche[]>;

/** A change as the module screen hands it over: no op_uuid, no cree_le yet. */
export interface DemandeChangement {
  type: 'upsert' | 'delete';
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
}

/** The queued form of a change: its op_uuid (an upsert's record carries its own) and time. */
export function completerChangement(d: DemandeChangement): ChangementWifi {
  const opUuid =
    d.type === 'upsert' && typeof d.record?.op_uuid === 'string' && d.record.op_uuid ? d.record.op_uuid : uuid();
  const c = { op_uuid: opUuid, type: d.type, table: d.table } as ChangementWifi;
  if (d.type === 'upsert') c.record = d.record;
  else c.id = d.id;
  if (d.type === 'upsert' && d.base_version !== undefined) c.base_version = d.base_version;
  c.cree_le = instantIso(maintenant());
  return c;
}

const tablesConnues = new Set<string>(TABLES_FICHES);

/** The entry in its current form, or null when it cannot be sent as it is. */
export function changementValide(v: unknown): ChangementWifi | null {
  if (!estObjet(v)) return null;
  const { op_uuid, type, table, record, id, base_version, cree_le } = v;
  if (typeof op_uuid !== 'string' || !op_uuid || typeof table !== 'string' || !tablesConnues.has(table)) return null;
  const quand = typeof cree_le === 'string' ? cree_le : '';
  if (type === 'upsert') {
    if (!estObjet(record) || typeof record.id !== 'string' || !record.id) return null;
    const c = { op_uuid, type, table, record: record as Fiche } as ChangementWifi;
    if (base_version !== undefined) {
      if (typeof base_version !== 'number' || !Number.isInteger(base_version) || base_version < 0) return null;
      c.base_version = base_version;
    }
    c.cree_le = quand;
    return c;
  }
  if (type === 'delete') {
    if (typeof id !== 'string' || !id) return null;
    return { op_uuid, type, table, id, cree_le: quand };
  }
  return null;
}

export interface LectureAncienneFile {
  file: ChangementWifi[];
  /** Entries kept aside (their text is under CLE_FILE_ECARTEE). */
  ecartees: number;
}

/** The queue an earlier version left in local storage; damaged text is kept aside. The key
 *  itself is left for the caller to remove once the entries are safe elsewhere. */
export function lireAncienneFile(stockage: Stockage): LectureAncienneFile {
  const brut = stockage.lire(CLE_FILE);
  if (brut === null || brut === '') return { file: [], ecartees: 0 };
  let valeur: unknown;
  try {
    valeur = JSON.parse(brut);
  } catch {
    valeur = undefined;
  }
  if (!Array.isArray(valeur)) {
    mettreDeCote(stockage, brut);
    return { file: [], ecartees: 1 };
  }
  const file: ChangementWifi[] = [];
  let ecartees = 0;
  for (const e of valeur) {
    const c = changementValide(e);
    if (c) file.push(c);
    else ecartees++;
  }
  if (ecartees) mettreDeCote(stockage, brut);
  return { file, ecartees };
}

function mettreDeCote(stockage: Stockage, brut: string): void {
  const deja = stockage.lire(CLE_FILE_ECARTEE);
  if (deja === brut) return;
  // Earlier set-aside texts stay: the key holds a JSON array of every text kept aside.
  let textes: unknown[];
  try {
    const liste: unknown = deja ? JSON.parse(deja) : [];
    textes = Array.isArray(liste) ? liste : [deja];
  } catch {
    textes = [deja];
  }
  if (!textes.includes(brut)) textes.push(brut);
  stockage.ecrire(CLE_FILE_ECARTEE, JSON.stringify(textes));
}

/** Lays one change over the tables: an upsert replaces the record of that id or goes first, a
 *  delete removes it. Returns new arrays for the tables it touches. */
export function appliquerChangement(tables: Tables, c: ChangementWifi): Tables {
  const actuelle = tables[c.table] ?? [];
  if (c.type === 'upsert' && c.record) {
    const i = actuelle.findIndex((f) => f.id === c.record!.id);
    const suivante = [...actuelle];
    if (i >= 0) suivante[i] = c.record;
    else suivante.unshift(c.record);
    return { ...tables, [c.table]: suivante };
  }
  if (c.type === 'delete') return { ...tables, [c.table]: actuelle.filter((f) => f.id !== c.id) };
  return tables;
}

export function appliquerFile(tables: Tables, file: readonly ChangementWifi[]): Tables {
  return file.reduce(appliquerChangement, tables);
}
