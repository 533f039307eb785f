// One connection per page to one database, opened at first use and shared. It is dropped, and
// opened again at the next use, when the browser ends it, when another tab upgrades the schema
// (this one closes to let it proceed), or when the open fails.
import { openDB, type IDBPDatabase, type OpenDBCallbacks } from 'idb';

export interface ConnexionPartagee {
  ouvrir(): Promise<IDBPDatabase>;
  /** Closes the shared connection (tests, before deleting the database). */
  fermer(): Promise<void>;
}

export function connexionPartagee(
  nom: string,
  version: number,
  upgrade: OpenDBCallbacks<unknown>['upgrade'],
): ConnexionPartagee {
  let ouverture: Promise<IDBPDatabase> | null = null;
  const oublier = (promesse: Promise<IDBPDatabase>) => {
    if (ouverture === promesse) ouverture = null;
  };
  return {
    ouvrir() {
      if (!ouverture) {
        const promesse: Promise<IDBPDatabase> = openDB(nom, version, {
          upgrade,
          terminated: () => oublier(promesse),
        }).then((db) => {
          db.addEventListener('versionchange', () => {
            db.close();
            oublier(promesse);
          });
          return db;
        });
        ouverture = promesse;
        promesse.catch(() => oublier(promesse));
      }
      return ouverture;
    },
    async fermer() {
      const courante = ouverture;
      ouverture = null;
      if (!courante) return;
      try {
        (await courante).close();
      } catch {
        /* an open that failed has nothing to close */
      }
    },
  };
}
