// The secondary device's offline queue, in a small database of its own: every tab of the
// browser writes it through IndexedDB transactions, so two tabs saving at once each add their
// entry and neither rewrites the other's (Web Locks is missing on plain http, where phones
// reach the host). Entries keep their order of arrival (`rang`, given by the database) and
// carry one change each; the store does not read the change, the team layer does.
// Every operation throws when the browser refuses it: the caller says so to the user.
import type { IDBPTransaction } from 'idb';
import { connexionPartagee } from './connexion';

export const NOM_BASE_FILE = 'korval_file_hors_ligne';
const VERSION_BASE_FILE = 1;
const MAGASIN = 'file';
const INDEX_OPERATION = 'op_uuid';

export interface EntreeFile {
  /** Order of arrival, unique; the oldest entry has the smallest. */
  rang: number;
  op_uuid: string;
  changement: unknown;
  /** The host's message when it refused the change: kept aside until the user decides. */
  refus?: string;
}

type Ecriture = IDBPTransaction<unknown, [typeof MAGASIN], 'readwrite'>;

/** Runs `travail` in one write transaction over the queue: all of it is kept, or nothing. */
async function enEcriture(travail: (tx: Ecriture) => Promise<void>): Promise<void> {
  const db = await ouvrir();
  const tx = db.transaction(MAGASIN, 'readwrite') as unknown as Ecriture;
  try {
    await travail(tx);
  } catch (e) {
    try {
      tx.abort();
    } catch {
      /* already finished */
    }
    tx.done.catch(() => undefined);
    throw e;
  }
  await tx.done;
}

const connexion = connexionPartagee(NOM_BASE_FILE, VERSION_BASE_FILE, (db) => {
  const file = db.createObjectStore(MAGASIN, { keyPath: 'rang', autoIncrement: true });
  file.createIndex(INDEX_OPERATION, INDEX_OPERATION);
});
const ouvrir = () => connexion.ouvrir();

/** The whole queue, oldest first. */
export async function lireFileHorsLigne(): Promise<EntreeFile[]> {
  const db = await ouvrir();
  return (await db.getAll(MAGASIN)) as EntreeFile[];
}

/**
 * Queues a change under its operation id: an entry with the same id leaves and the new one
 * goes to the end, in one transaction. Resolves once the browser has committed it.
 */
export async function mettreEnFile(opUuid: string, changement: unknown): Promise<void> {
  await enEcriture(async (tx) => {
    const index = tx.store.index(INDEX_OPERATION);
    for (const rang of await index.getAllKeys(opUuid)) await tx.store.delete(rang);
    await tx.store.add({ op_uuid: opUuid, changement });
  });
}

/** Removes those entries (absent ones are ignored). */
export async function retirerDeFile(rangs: readonly number[]): Promise<void> {
  if (!rangs.length) return;
  await enEcriture(async (tx) => {
    for (const rang of rangs) await tx.store.delete(rang);
  });
}

/** Sets (a text) or clears (null) the host's refusal on an entry still in the queue. */
export async function noterRefus(rang: number, refus: string | null): Promise<void> {
  await enEcriture(async (tx) => {
    const entree = (await tx.store.get(rang)) as EntreeFile | undefined;
    if (!entree) return;
    const { refus: _ancien, ...reste } = entree;
    await tx.store.put(refus === null ? reste : { ...reste, refus });
  });
}

/**
 * Carries entries over from an older place, in their order, in one transaction: an entry whose
 * operation id is already queued is not added again (another tab carried it over first).
 */
export async function reprendreEnFile(entrees: readonly { op_uuid: string; changement: unknown }[]): Promise<void> {
  if (!entrees.length) return;
  const db = await ouvrir();
  const tx = db.transaction(MAGASIN, 'readwrite');
  const index = tx.store.index(INDEX_OPERATION);
  for (const e of entrees) {
    if ((await index.getKey(e.op_uuid)) === undefined)
      await tx.store.add({ op_uuid: e.op_uuid, changement: e.changement });
  }
  await tx.done;
}

/** Closes the connection (tests, before deleting the database). */
export function fermerFileHorsLigne(): Promise<void> {
  return connexion.fermer();
}
