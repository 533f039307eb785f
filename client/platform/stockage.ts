// Key-value storages of the page (session and local). A storage that is missing (tests,
// hardened browsers) or that throws (quota, private mode) degrades to an in-memory map for
// the life of the page: callers never see a storage error.

export interface Stockage {
  lire(cle: string): string | null;
  ecrire(cle: string, valeur: string): void;
  supprimer(cle: string): void;
}

function creerStockage(acces: () => Storage | undefined): Stockage {
  const memoire = new Map<string, string>();
  const navigateur = (): Storage | undefined => {
    try {
      return acces();
    } catch {
      return undefined;
    }
  };
  return {
    lire(cle) {
      const s = navigateur();
      if (s) {
        try {
          return s.getItem(cle);
        } catch {
          /* falls back to memory */
        }
      }
      return memoire.get(cle) ?? null;
    },
    ecrire(cle, valeur) {
      memoire.set(cle, valeur);
      const s = navigateur();
      if (!s) return;
      try {
        s.setItem(cle, valeur);
      } catch {
        /* the in-memory copy stays */
      }
    },
    supprimer(cle) {
      memoire.delete(cle);
      const s = navigateur();
      if (!s) return;
      try {
        s.removeItem(cle);
      } catch {
        /* nothing to do */
      }
    },
  };
}

export const stockageSession: Stockage = creerStockage(() => globalThis.sessionStorage);
export const stockageLocal: Stockage = creerStockage(() => globalThis.localStorage);
