// The page's one IndexedDB database: name, schema version, and every table with its indexes,
// built from the catalogue. The connection is opened once per page and shared. Version 2 adds
// the payments and cash closes; opening a version-1 database keeps every record and gives each
// invoice that received money its one payment, on its date, for its amount received.
import type { IDBPDatabase, IDBPTransaction } from 'idb';
import { ANNEXES, TABLE_PAIEMENTS } from '../model/annexes';
import { IDENTITE, MODULES } from '../model/catalogue';
import { instantIso } from '../model/dates';
import { paiementImplicite } from '../model/paiements';
import type { DefinitionModule, Fiche } from '../model/types';
import { connexionPartagee } from './connexion';
import { marquerChangementTables } from './premierEcranConserve';

export const NOM_BASE = `korval_${IDENTITE.identifiantPaquet.replace(/[^A-Za-z0-9]/g, '_')}`;
export const VERSION_BASE = 2;

const TABLE_FACTURES = 'facturation_medicale';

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

/** The tables of version 1 (exported for the upgrade's test, which builds an old database). */
export function creerTables(db: IDBPDatabase): void {
  const comptes = db.createObjectStore('comptes', { keyPath: 'id' });
  for (const i of ['identifiant', 'role', 'actif']) comptes.createIndex(i, i);
  db.createObjectStore('parametres', { keyPath: 'cle' });
  const journal = db.createObjectStore('journal', { keyPath: 'id' });
  for (const i of ['horodatage', 'action', 'cible']) journal.createIndex(i, i);
  journal.createIndex(INDEX_ORDRE_JOURNAL, ['horodatage', 'seq']);
  db.createObjectStore('meta', { keyPath: 'cle' });
  const formation = db.createObjectStore('formation', { keyPath: 'id' });
  for (const i of ['apprenant_id', 'module_id', 'etat']) formation.createIndex(i, i);
  creerTablesFiches(db, MODULES);
}

function creerTablesFiches(db: IDBPDatabase, definitions: readonly DefinitionModule[]): void {
  for (const module of definitions) {
    const table = db.createObjectStore(module.table, { keyPath: 'id' });
    for (const i of indexDuModule(module)) table.createIndex(i, i);
  }
}

/** One payment per invoice that received money, written as a first save would (version 1).
 *  Its id follows from the invoice's, so two devices upgraded apart agree on it. */
export function paiementsDeReprise(factures: readonly Fiche[], maintenant: Date): Fiche[] {
  const instant = instantIso(maintenant);
  const resultat: Fiche[] = [];
  for (const facture of factures) {
    const p = paiementImplicite(facture);
    if (!p) continue;
    resultat.push({
      ...p,
      op_uuid: `op-${String(p.id)}`,
      version_enregistrement: 1,
      cree_le: instant,
      modifie_le: instant,
    });
  }
  return resultat;
}

async function reprendreFactures(tx: IDBPTransaction<unknown, string[], 'versionchange'>): Promise<void> {
  const factures = (await tx.objectStore(TABLE_FACTURES).getAll()) as Fiche[];
  const paiements = tx.objectStore(TABLE_PAIEMENTS);
  await Promise.all(paiementsDeReprise(factures, new Date()).map((p) => paiements.put(p)));
}

const connexion = connexionPartagee(NOM_BASE, VERSION_BASE, (db, ancienneVersion, _nouvelle, tx) => {
  if (ancienneVersion < 1) creerTables(db);
  if (ancienneVersion < 2) {
    creerTablesFiches(db, ANNEXES);
    // Requests of the upgrade transaction: the database opens once they are written.
    if (ancienneVersion >= 1) marquerChangementTables(tx as unknown as IDBTransaction);
    if (ancienneVersion >= 1)
      reprendreFactures(tx as unknown as IDBPTransaction<unknown, string[], 'versionchange'>).catch(() => {
        /* a failed write aborts the upgrade: the database stays as it was */
      });
  }
});

/** The shared connection; the first call creates the tables on a new device. */
export function ouvrirBase(): Promise<IDBPDatabase> {
  return connexion.ouvrir();
}

/** Closes the shared connection (tests, before deleting the database). */
export function fermerBase(): Promise<void> {
  return connexion.fermer();
}
