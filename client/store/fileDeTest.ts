// Test support: every test of the offline queue starts from a deleted queue database.
import { deleteDB } from 'idb';
import { fermerFileHorsLigne, lireFileHorsLigne, NOM_BASE_FILE } from './fileHorsLigne';

export async function fileVierge(): Promise<void> {
  await fermerFileHorsLigne();
  await deleteDB(NOM_BASE_FILE);
}

/** The changes stored in the queue, oldest first. */
export async function fileStockee<T = Record<string, unknown>>(): Promise<T[]> {
  return (await lireFileHorsLigne()).map((e) => e.changement as T);
}
