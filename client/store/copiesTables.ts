// The one in-memory cache of whole module tables, and its one invalidation rule: any change of
// a table (a write of this store, a direct write announced on the tables channel, a write
// announced by another page) raises the table's generation and replaces its copy, patched or
// dropped. Views of one mode and everything derived from them hang off the copy, so they go
// with it. A read that was running while its table changed never stores what it saw.
import { unwrap, type IDBPDatabase } from 'idb';
import { TABLES_FICHES } from '../model/catalogue';
import type { Fiche } from '../model/types';
import { ouvrirCanalDiscret } from '../platform/canal';
import { ouvrirBase } from './base';
import { rangDeCle } from './cles';
import {
  conserverPremierEcran,
  lireJetonTable,
  premierEcranAJour,
  renouvelerEpoqueTables,
  type JetonTable,
  type PremierEcran,
} from './premierEcranConserve';
import { planifierPremierEcran, type CalculPremierEcran } from './ecriturePremierEcran';
import { exigerTableModule } from './transaction';

/** The records of one table for one mode (training or not), with work derived from them. */
export interface VueTable {
  /** Primary-key order. Shared with the cache: read-only. */
  readonly fiches: readonly Fiche[];
  /**
   * The value of `calcul` for this key, computed once for these records. `precedent` is what
   * the same key gave on the previous view of this table and mode (undefined if none), so
   * per-record work on records that did not change can be kept.
   */
  deriver<T>(cle: string, calcul: (fiches: readonly Fiche[], precedent: T | undefined) => T): T;
  /** Whether `deriver` already holds the value of this key. */
  connait(cle: string): boolean;
}

class Vue implements VueTable {
  readonly derives = new Map<string, unknown>();
  constructor(
    readonly fiches: readonly Fiche[],
    // Only the previous view's derived values are held, not the view: no chain builds up.
    private readonly precedents?: Map<string, unknown>,
  ) {}
  deriver<T>(cle: string, calcul: (fiches: readonly Fiche[], precedent: T | undefined) => T): T {
    if (this.derives.has(cle)) return this.derives.get(cle) as T;
    const valeur = calcul(this.fiches, this.precedents?.get(cle) as T | undefined);
    this.derives.set(cle, valeur);
    return valeur;
  }
  connait(cle: string): boolean {
    return this.derives.has(cle);
  }
}

/** A view over records held elsewhere (a secondary device's published tables). */
export function creerVueTable(fiches: readonly Fiche[], precedente?: VueTable): VueTable {
  return new Vue(fiches, precedente instanceof Vue ? precedente.derives : undefined);
}

const deMode = (fiches: readonly Fiche[], formation: boolean) =>
  fiches.filter((f) => (f.est_formation === true) === formation);

interface Copie {
  fiches: readonly Fiche[];
  vues: Map<boolean, Vue>;
  /** What the table stood at when it was read, if known: the kept first screenful is
   *  written from the copy only against it. */
  jeton?: JetonTable;
}

// The copies belong to one opened database: a database closed and opened again (deleted in
// tests, replaced by a restore in another window) starts without any.
let copies = new Map<string, Copie>();
let baseDesCopies: IDBPDatabase | null = null;
const generations = new Map<string, number>();
// The last view handed out per table and mode: the next one reuses its derived work.
const dernieresVues = new Map<string, Vue>();

type LecteurTable = (table: string) => Promise<Fiche[]>;
// The token of each array read, taken just before the read (see lireJetonTable).
const jetonsLus = new WeakMap<readonly Fiche[], JetonTable>();
const lecteurBase: LecteurTable = async (table) => {
  const db = await ouvrirBase();
  const jeton = lireJetonTable(unwrap(db), table).catch(() => undefined);
  const fiches = (await db.getAll(table)) as Fiche[];
  const lu = await jeton;
  if (lu) jetonsLus.set(fiches, lu);
  return fiches;
};
let lecteur: LecteurTable = lecteurBase;

/** Tests put their own reader in front of IndexedDB (to hold a read while a write lands);
 *  null puts IndexedDB back. */
export function definirLecteurTables(fabrique: ((base: LecteurTable) => LecteurTable) | null): void {
  lecteur = fabrique ? fabrique(lecteurBase) : lecteurBase;
}

// Other pages of the same origin (a second tab of the principal in a browser) and code that
// writes a table directly announce their writes on this channel: {table} names the table
// changed, an absent table means all of them. A page that knows of no other sends nothing.
export const CANAL_TABLES = 'korval-tables';
const canal = ouvrirCanalDiscret(CANAL_TABLES, (message) => {
  const table = (message as { table?: unknown } | null)?.table;
  oublierLocalement(typeof table === 'string' ? table : undefined);
  // The write may have bypassed the journal: no kept first screenful outlives it.
  renouvelerEpoqueTables();
});

const generation = (table: string) => generations.get(table) ?? 0;

// Every table named, not only those with a copy: a read already running must not store.
function oublierLocalement(table?: string): void {
  for (const t of table === undefined ? TABLES_FICHES : [table]) {
    generations.set(t, generation(t) + 1);
    copies.delete(t);
  }
}

/** Forgets the copy of a table written outside this store's operations (all tables when none
 *  is named) and tells the other pages. */
export function oublierCopieTable(table?: string): void {
  annoncerModification(table);
  // Such a write journals nothing: no kept first screenful outlives it.
  renouvelerEpoqueTables();
}

function annoncerModification(table?: string): void {
  oublierLocalement(table);
  canal.publier({ table });
  for (const f of ecouteursModification) f(table);
}

const ecouteursModification = new Set<(table?: string) => void>();

/** Calls `f` after each write of a module table by this page (the automatic backup counts
 *  changes this way). Returns the function that stops it. */
export function surModificationTables(f: (table?: string) => void): () => void {
  ecouteursModification.add(f);
  return () => void ecouteursModification.delete(f);
}

/** After a write of this store: the copy is patched when a patch is given, else dropped. */
function tableModifiee(table: string, patch?: (copie: readonly Fiche[]) => Fiche[]): void {
  const copie = copies.get(table);
  annoncerModification(table);
  if (copie && patch) {
    copies.set(table, { fiches: patch(copie.fiches), vues: new Map(), jeton: copie.jeton });
    conserverPlusTard(table);
  }
}

/** Once `ecriture` has settled, patches the table's copy with its result (or drops the copy
 *  when there is no patch or the write failed). */
export async function suivreEcriture<T>(
  table: string,
  ecriture: Promise<T>,
  patch?: (copie: readonly Fiche[], resultat: T) => Fiche[],
): Promise<T> {
  try {
    const resultat = await ecriture;
    tableModifiee(table, patch && ((copie) => patch(copie, resultat)));
    return resultat;
  } catch (erreur) {
    tableModifiee(table);
    throw erreur;
  }
}

export function remplacerDansCopie(copie: readonly Fiche[], fiche: Fiche): Fiche[] {
  const suite = copie.slice();
  const id = String(fiche.id);
  const rang = rangDeCle(suite, id);
  if (suite[rang]?.id === id) suite[rang] = fiche;
  else suite.splice(rang, 0, fiche);
  return suite;
}

export function retirerDeCopie(copie: readonly Fiche[], ids: readonly string[]): Fiche[] {
  const retires = new Set(ids.map(String));
  return copie.filter((f) => !retires.has(String(f.id)));
}

async function lireCopie(table: string): Promise<{ fiches: readonly Fiche[]; copie?: Copie }> {
  exigerTableModule(table);
  const db = await ouvrirBase();
  if (db !== baseDesCopies) {
    copies = new Map();
    dernieresVues.clear();
    baseDesCopies = db;
  }
  const enMemoire = copies.get(table);
  if (enMemoire) return { fiches: enMemoire.fiches, copie: enMemoire };
  const avant = generation(table);
  const fiches = await lecteur(table);
  // The table changed while this read ran: what it saw may be stale. This caller gets it (as
  // it would have without a cache), the cache does not keep it.
  if (generation(table) !== avant) return { fiches };
  const copie: Copie = { fiches, vues: new Map(), jeton: jetonsLus.get(fiches) };
  copies.set(table, copie);
  conserverPlusTard(table);
  return { fiches, copie };
}

function vueDeCopie(table: string, copie: Copie, formation: boolean): Vue {
  let vue = copie.vues.get(formation);
  if (!vue) {
    const cle = `${table}|${formation}`;
    vue = new Vue(deMode(copie.fiches, formation), dernieresVues.get(cle)?.derives);
    copie.vues.set(formation, vue);
    dernieresVues.set(cle, vue);
  }
  return vue;
}

/** A whole module table, in primary-key order. The array is the caller's; the records are
 *  shared with the cache and must be treated as read-only. */
export async function lireFiches(table: string): Promise<Fiche[]> {
  return (await lireCopie(table)).fiches.slice();
}

/** The table's records of one mode; the same view comes back as long as the table is unchanged. */
export async function lireVue(table: string, formation: boolean): Promise<VueTable> {
  const { fiches, copie } = await lireCopie(table);
  return copie ? vueDeCopie(table, copie, formation) : new Vue(deMode(fiches, formation));
}

/** The view `lireVue` would give at once, when the table is in memory. */
export function vueEnCache(table: string, formation: boolean): VueTable | undefined {
  const copie = copies.get(table);
  return copie && vueDeCopie(table, copie, formation);
}

let calculPremierEcran: CalculPremierEcran | null = null;

/** The screens say how a table's first screenful is picked (the order is theirs); without it,
 *  none is kept. */
export function definirPremierEcran(calcul: CalculPremierEcran | null): void {
  calculPremierEcran = calcul;
}

// Off the path of every read and save: once the page is idle, from the copy then current.
function conserverPlusTard(table: string): void {
  if (!calculPremierEcran) return;
  const base = baseDesCopies;
  planifierPremierEcran(table, async () => {
    const copie = copies.get(table);
    const calcul = calculPremierEcran;
    // A database closed and opened again since (deleted, replaced) holds other records.
    if (!copie?.jeton || !calcul || (await ouvrirBase()) !== base || copies.get(table) !== copie) return;
    // Most starts find it current (the table unchanged since): no pick, no write.
    const vue = calcul.vue(table);
    if (!vue || (await premierEcranAJour(table, vue))) return;
    const premier: PremierEcran | null = calcul.calculer(table, vueDeCopie(table, copie, false).fiches);
    if (!premier) return;
    const jeton = await conserverPremierEcran(table, copie.fiches, copie.jeton, premier);
    if (jeton && copies.get(table) === copie) copie.jeton = jeton;
  });
}
