// The page's one IndexedDB database: name, schema version 1, and every table with its
// indexes, built from the catalogue. The connection is opened once per page and shared.
import { openDB, type IDBPDatabase } from 'idb';
import { IDENTITE, MODULES } from '../model/catalogue';
import type { DefinitionModule } from '../model/types';

export const NOM_BASE = `korval_${IDENTITE.identifiantPaquet.replace(/[^A-Za-z0-9]/g, '_')}`;
export const VERSION_BASE = 1;

/** Compound index of the journal: equal horodatage values keep their append order. */
export const INDEX_ORDRE_JOURNAL = 'horodatage_seq';

/** Secondary indexes of a module table: system fields then the first four list columns. */
export function indexDuModule(module: DefinitionModule): string[] {
  const noms = ['id', 'cree_le', 'est_exemple', 'est_formation', ...module.colonnes.slice(0, 4)];
  const vus = new Set<string>(['id']); // the primary key is not an index
  const resultat: string[] = [];
  for (const nom of noms) {
    if (!nom || vus.has(nom)) continue;
    vus.add(nom);
    resultat.push(nom);
  }
  return resultat;
}

function creerTables(db: IDBPDatabase): void {
  const comptes = db.createObjectStore('comptes', { keyPath: 'id' });
  for (const i of ['identifiant', 'role', 'actif']) comptes.createIndex(i, i);
  db.createObjectStore('parametres', { keyPath: 'cle' });
  const journal = db.createObjectStore('journal', { keyPath: 'id' });
  for (const i of ['horodatage', 'action', 'cible']) journal.createIndex(i, i);
  journal.createIndex(INDEX_ORDRE_JOURNAL, ['horodatage', 'seq']);
  db.createObjectStore('meta', { keyPath: 'cle' });
  const formation = db.createObjectStore('formation', { keyPath: 'id' });
  for (const i of ['apprenant_id', 'module_id', 'etat']) formation.createIndex(i, i);
  for (const module of MODULES) {
    const table = db.createObjectStore(module.table, { keyPath: 'id' });
    for (const i of indexDuModule(module)) table.createIndex(i, i);
  }
}

let ouverture: Promise<IDBPDatabase> | null = null;

/** The shared connection; the first call creates the tables on a new device. */
export function ouvrirBase(): Promise<IDBPDatabase> {
  if (!ouverture) {
    const promesse = openDB(NOM_BASE, VERSION_BASE, {
      upgrade(db, ancienneVersion) {
        if (ancienneVersion < 1) creerTables(db);
      },
      terminated() {
        if (ouverture === promesse) ouverture = null;
      },
    }).then((db) => {
      // Another tab upgrading the schema: let it proceed, reopen on next use.
      db.addEventListener('versionchange', () => {
        db.close();
        if (ouverture === promesse) ouverture = null;
      });
      return db;
    });
    ouverture = promesse;
    promesse.catch(() => {
      if (ouverture === promesse) ouverture = null;
    });
  }
  return ouverture;
}

/** Closes the shared connection (tests, before deleting the database). */
export async function fermerBase(): Promise<void> {
  const courante = ouverture;
  ouverture = null;
  if (!courante) return;
  try {
    (await courante).close();
  } catch {
    /* an open that failed has nothing to close */
  }
}
