// Business records of the five module tables: the envelope (id, op_uuid, versions, instants,
// example and training flags), save and delete, deletion markers, examples and restore.
// Save and delete run in ONE read-write transaction over the module table, the journal and
// meta, awaiting nothing but IndexedDB requests inside it: the record, the tombstone list and
// the journal entry commit or roll back together. Bulk operations write table by table.
import type { IDBPDatabase, IDBPTransaction } from 'idb';
import { MODULES, TABLES_MODULES, estTableModule, exemplesDuModule } from '../model/catalogue';
import { dateDuJour, instantIso } from '../model/dates';
import type { Fiche } from '../model/types';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { ouvrirBase } from './base';
import { ajouterDansTransaction, ajouterJournal } from './journal';
import { ecrireStructure, structureSurDefauts } from './parametres';
import { CLE_TOMBSTONES, commeListeTombstones, fusionnerListeTombstones, retirerTombstone } from './tombstones';
import type { Structure, Tombstone } from './types';

type Transaction = IDBPTransaction<unknown, string[], 'readwrite'>;

function exigerTableModule(table: string): void {
  if (!estTableModule(table)) throw new Error(`Table inconnue : ${String(table)}`);
}

const enTexte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/**
 * Runs `travail` in one read-write transaction and resolves once it has committed. Any
 * failure (a refused request or an exception in between) aborts the whole transaction, so
 * nothing written by `travail` stays, and the promise rejects.
 */
async function dansTransaction<T>(tables: string[], travail: (tx: Transaction) => Promise<T>): Promise<T> {
  const db: IDBPDatabase = await ouvrirBase();
  const tx = db.transaction(tables, 'readwrite');
  tx.done.catch(() => {}); // observed below; avoids an unhandled rejection while travail runs
  try {
    const resultat = await travail(tx);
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

async function lireListeTombstones(tx: Transaction): Promise<Tombstone[]> {
  const enregistrement = (await tx.objectStore('meta').get(CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return commeListeTombstones(enregistrement?.valeur);
}

async function ecrireListeTombstones(tx: Transaction, liste: Tombstone[]): Promise<void> {
  await tx.objectStore('meta').put({ cle: CLE_TOMBSTONES, valeur: liste });
}

// Whole-table reads are kept in memory per table: reading twenty thousand records from
// IndexedDB costs far more than anything a screen does with them, and the dashboard's count
// at start-up then warms every module. Every write path of this file patches or drops the
// copy once its transaction has settled, and bumps the table's generation so that a read
// that was already running when the table changed never stores what it saw. Any other code
// that writes a module table directly must call oublierCopieTable(table) or post on the
// channel below.
// The copies belong to one opened database: a database closed and opened again (deleted in
// tests, replaced by a restore in another window) starts without any.
let copies = new Map<string, Fiche[]>();
let baseDesCopies: IDBPDatabase | null = null;
const generations = new Map<string, number>();

// Other pages of the same origin (a second tab of the principal in a browser) and code that
// writes a table directly announce their writes on this channel: {table} names the table
// changed, an absent table means all of them.
export const CANAL_TABLES = 'korval-tables';
const canal: BroadcastChannel | null =
  typeof BroadcastChannel === 'function' ? new BroadcastChannel(CANAL_TABLES) : null;
(canal as unknown as { unref?: () => void } | null)?.unref?.();
canal?.addEventListener('message', (e: MessageEvent) => {
  const table = (e.data as { table?: unknown } | null)?.table;
  oublierLocalement(typeof table === 'string' ? table : undefined);
});

// Every table named, not only those with a copy: a read already running must not store.
function oublierLocalement(table?: string): void {
  for (const t of table === undefined ? TABLES_MODULES : [table]) {
    generations.set(t, (generations.get(t) ?? 0) + 1);
    copies.delete(t);
  }
}

/** Forgets the in-memory copy of a table written outside this file's operations (and tells
 *  the other pages). */
export function oublierCopieTable(table?: string): void {
  oublierLocalement(table);
  canal?.postMessage({ table });
}

/** After a write of this file: the copy is patched when a patch is given, else dropped. */
function tableModifiee(table: string, patch?: (copie: Fiche[]) => Fiche[]): void {
  const copie = copies.get(table);
  oublierCopieTable(table);
  if (copie && patch) copies.set(table, patch(copie));
}

/** Position of `id` in a list sorted the way IndexedDB orders string keys. */
function rangDeCle(liste: readonly Fiche[], id: string): number {
  let bas = 0;
  let haut = liste.length;
  while (bas < haut) {
    const milieu = (bas + haut) >>> 1;
    if (String(liste[milieu]!.id) < id) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}

/** A whole module table, in primary-key order. The array is the caller's; the records are
 *  shared with the store's copy and must be treated as read-only. */
export async function lireFiches(table: string): Promise<Fiche[]> {
  exigerTableModule(table);
  const db = await ouvrirBase();
  if (db !== baseDesCopies) {
    copies = new Map();
    baseDesCopies = db;
  }
  const copie = copies.get(table);
  if (copie) return copie.slice();
  const generation = generations.get(table) ?? 0;
  const fiches = (await db.getAll(table)) as Fiche[];
  if ((generations.get(table) ?? 0) === generation) copies.set(table, fiches.slice());
  return fiches;
}

export async function lireFiche(table: string, id: string): Promise<Fiche | undefined> {
  exigerTableModule(table);
  const db = await ouvrirBase();
  return (await db.get(table, id)) as Fiche | undefined;
}

/**
 * Creates or updates a record and returns it as stored. A save that brings the stored
 * record's op_uuid is a replay: the stored record comes back and nothing is written.
 * Outside training mode it also clears the record's tombstone and journals
 * CREATION / MODIFICATION, all in the same transaction.
 */
export async function enregistrerFiche(
  table: string,
  valeurs: Fiche,
  utilisateur: string,
  formation = false,
): Promise<Fiche> {
  exigerTableModule(table);
  const enregistrement = dansTransaction([table, 'journal', 'meta'], async (tx) => {
    const maintenantIso = instantIso(maintenant());
    const id = enTexte(valeurs.id) || uuid();
    const op = enTexte(valeurs.op_uuid) || uuid();
    const magasin = tx.objectStore(table);
    const stocke = (await magasin.get(id)) as Fiche | undefined;
    if (stocke && stocke.op_uuid === op) return stocke;

    const donnees: Fiche = { ...valeurs };
    delete donnees.version_enregistrement;
    delete donnees.cree_le;
    delete donnees.modifie_le;
    const versionStockee = stocke?.version_enregistrement;
    const version = typeof versionStockee === 'number' && Number.isFinite(versionStockee) ? versionStockee + 1 : 1;
    const fiche: Fiche = {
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
    await magasin.put(fiche);

    if (!formation) {
      const reste = retirerTombstone(await lireListeTombstones(tx), table, id);
      if (reste) await ecrireListeTombstones(tx, reste);
      await ajouterDansTransaction(
        tx.objectStore('journal'),
        utilisateur,
        stocke ? 'MODIFICATION' : 'CREATION',
        `${table}:${id}`,
        `version=${version}`,
      );
    }
    return fiche;
  });
  return suivreEcriture(table, enregistrement, remplacerDansCopie);
}

/** Once `ecriture` has settled, patches the table's copy with its result (or drops the copy
 *  when there is no patch or the write failed). */
async function suivreEcriture<T>(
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

function remplacerDansCopie(copie: readonly Fiche[], fiche: Fiche): Fiche[] {
  const suite = copie.slice();
  const id = String(fiche.id);
  const rang = rangDeCle(suite, id);
  if (suite[rang]?.id === id) suite[rang] = fiche;
  else suite.splice(rang, 0, fiche);
  return suite;
}

/** Deletes the given ids (missing ones included in the count), leaves one tombstone per id
 *  and one SUPPRESSION_GROUPEE entry, in one transaction. Returns the number of ids given. */
export async function supprimerFiches(table: string, ids: readonly string[], utilisateur: string): Promise<number> {
  exigerTableModule(table);
  if (ids.length === 0) return 0;
  const supprimes = new Set(ids.map(String));
  const suppression = dansTransaction([table, 'journal', 'meta'], async (tx) => {
    const deletedAt = instantIso(maintenant());
    const magasin = tx.objectStore(table);
    for (const id of ids) await magasin.delete(String(id));
    const nouveaux: Tombstone[] = ids.map((id) => ({
      table,
      id: String(id),
      deleted_at: deletedAt,
      deleted_by: String(utilisateur),
    }));
    await ecrireListeTombstones(tx, fusionnerListeTombstones(await lireListeTombstones(tx), nouveaux));
    await ajouterDansTransaction(
      tx.objectStore('journal'),
      utilisateur,
      'SUPPRESSION_GROUPEE',
      table,
      `nb=${ids.length}`,
    );
    return ids.length;
  });
  return suivreEcriture(table, suppression, (copie) => copie.filter((f) => !supprimes.has(String(f.id))));
}

export async function lireTombstones(): Promise<Tombstone[]> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('meta', CLE_TOMBSTONES)) as { valeur?: unknown } | undefined;
  return commeListeTombstones(enregistrement?.valeur);
}

/** Merges the entries into the stored list (replace in place, else append, keep the last
 *  2000) and returns the stored list. */
export async function fusionnerTombstones(liste: readonly unknown[]): Promise<Tombstone[]> {
  return dansTransaction(['meta'], async (tx) => {
    const fusion = fusionnerListeTombstones(await lireListeTombstones(tx), Array.isArray(liste) ? liste : []);
    await ecrireListeTombstones(tx, fusion);
    return fusion;
  });
}

/**
 * Received tombstones delete the local records they name (whatever their version), then the
 * whole list is merged. Table by table: a failure stops here, what was done stays, and no
 * journal entry is written. Returns the number of records deleted.
 */
export async function appliquerTombstones(liste: readonly unknown[], utilisateur: string): Promise<number> {
  if (!Array.isArray(liste) || liste.length === 0) return 0;
  const parTable = new Map<string, string[]>();
  for (const t of liste as unknown[]) {
    if (typeof t !== 'object' || t === null) continue;
    const { table, id } = t as Partial<Tombstone>;
    const texteId = enTexte(id);
    if (!estTableModule(table) || !texteId) continue;
    const ids = parTable.get(table) ?? [];
    ids.push(texteId);
    parTable.set(table, ids);
  }
  let supprimes = 0;
  for (const [table, ids] of parTable) {
    supprimes += await suivreEcriture(
      table,
      dansTransaction([table], async (tx) => {
        const magasin = tx.objectStore(table);
        let n = 0;
        for (const id of new Set(ids)) {
          if ((await magasin.getKey(id)) === undefined) continue;
          await magasin.delete(id);
          n++;
        }
        return n;
      }),
    );
  }
  await fusionnerTombstones(liste);
  if (supprimes > 0) await ajouterJournal(utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimes}`);
  return supprimes;
}

// Examples carry the day the application was started in every date field, not the day they
// are loaded: a page left open past midnight still loads the same examples.
export const JOUR_DEMARRAGE = dateDuJour(maintenant());

/** Loads the catalogue's example records that are not already there; journals
 *  GENERATION_EXEMPLES even when none was created. Returns the number created. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const instant = maintenant();
  const maintenantIso = instantIso(instant);
  const jour = JOUR_DEMARRAGE;
  let crees = 0;
  for (const module of MODULES) {
    crees += await suivreEcriture(
      module.table,
      dansTransaction([module.table], async (tx) => {
        const magasin = tx.objectStore(module.table);
        let n = 0;
        const exemples = exemplesDuModule(module, jour);
        for (let i = 0; i < exemples.length; i++) {
          const id = `ex-${module.id}-${i + 1}`;
          if ((await magasin.getKey(id)) !== undefined) continue;
          await magasin.put({
            ...exemples[i],
            id,
            op_uuid: `op-${id}`,
            version_enregistrement: 1,
            cree_le: maintenantIso,
            modifie_le: maintenantIso,
            est_exemple: true,
            est_formation: false,
          });
          n++;
        }
        return n;
      }),
    );
  }
  await ajouterJournal(utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${crees}`);
  return crees;
}

/** Deletes every record whose est_exemple is exactly true, without tombstones; journals
 *  EFFACEMENT_EXEMPLES even when none was deleted. Returns the number deleted. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  let supprimes = 0;
  for (const module of MODULES) {
    supprimes += await suivreEcriture(
      module.table,
      dansTransaction([module.table], async (tx) => {
        let n = 0;
        let curseur = await tx.objectStore(module.table).openCursor();
        while (curseur) {
          if ((curseur.value as Fiche).est_exemple === true) {
            await curseur.delete();
            n++;
          }
          curseur = await curseur.continue();
        }
        return n;
      }),
    );
  }
  await ajouterJournal(utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${supprimes}`);
  return supprimes;
}

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  /** The restored settings laid over their defaults, or null when the data held none. */
  structure: Structure | null;
}

/**
 * Replaces each module table present in the data (an array of records under its name) by
 * those records as they are. Each table is cleared and rewritten in one transaction, so a
 * record that cannot be stored leaves that table as it was; the operation then stops and
 * rejects, earlier tables stay restored and no journal entry is written.
 */
export async function restaurerTables(
  donnees: Record<string, unknown>,
  utilisateur: string,
): Promise<ResultatRestauration> {
  const source: Record<string, unknown> = typeof donnees === 'object' && donnees !== null ? donnees : {};
  let tablesRestaurees = 0;
  let lignesRestaurees = 0;
  for (const module of MODULES) {
    const lignes = source[module.table];
    if (!Array.isArray(lignes)) continue;
    await suivreEcriture(
      module.table,
      dansTransaction([module.table], async (tx) => {
        const magasin = tx.objectStore(module.table);
        await magasin.clear();
        // One at a time: put() throws synchronously on a record without id, which would leave
        // the earlier requests' rejections unobserved in a Promise.all.
        for (const ligne of lignes) await magasin.put(ligne);
      }),
    );
    tablesRestaurees++;
    lignesRestaurees += lignes.length;
  }
  let structure: Structure | null = null;
  const brute = source.structure;
  if (typeof brute === 'object' && brute !== null && !Array.isArray(brute)) {
    await ecrireStructure(brute as Structure);
    structure = structureSurDefauts(brute);
  }
  await ajouterJournal(
    utilisateur,
    'RESTAURATION_SAUVEGARDE',
    'base_locale',
    `tables=${tablesRestaurees};lignes=${lignesRestaurees}`,
  );
  return { tablesRestaurees, lignesRestaurees, structure };
}
