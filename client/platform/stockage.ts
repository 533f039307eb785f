// Key-value storages of the page (session and local). A storage that is missing (tests,
// hardened browsers) or that throws (quota, private mode) degrades to an in-memory map for
// the life of the page: callers never see a storage error.

export interface Stockage {
  lire(cle: string): string | null;
  ecrire(cle: string, valeur: string): void;
  supprimer(cle: string): void;
}

function creerStockage(acces: () => Storage | undefined): Stockage {
  // Holds only what the browser storage could not take.
  const secours = new Map<string, string>();
  const navigateur = (): Storage | undefined => {
    try {
      return acces() ?? undefined;
    } catch {
      return undefined;
    }
  };
  return {
    lire(cle) {
      let valeur: string | null;
      try {
        valeur = navigateur()?.getItem(cle) ?? null;
      } catch {
        valeur = null;
      }
      return valeur ?? secours.get(cle) ?? null;
    },
    ecrire(cle, valeur) {
      try {
        const s = navigateur();
        if (!s) throw new Error('stockage absent');
        s.setItem(cle, valeur);
        secours.delete(cle);
      } catch {
        secours.set(cle, valeur);
      }
    },
    supprimer(cle) {
      secours.delete(cle);
      try {
        navigateur()?.removeItem(cle);
      } catch {
        /* nothing left to remove */
      }
    },
  };
}

export const stockageSession: Stockage = creerStockage(() => globalThis.sessionStorage);
export const stockageLocal: Stockage = creerStockage(() => globalThis.localStorage);
