// A fresh browser-like local storage and a root element with inline styles, for the unit
// tests of the display preferences (the tests run without a page).

export class StockageMemoire implements Storage {
  private valeurs = new Map<string, string>();
  get length() {
    return this.valeurs.size;
  }
  clear() {
    this.valeurs.clear();
  }
  getItem(cle: string) {
    return this.valeurs.get(cle) ?? null;
  }
  key(i: number) {
    return [...this.valeurs.keys()][i] ?? null;
  }
  removeItem(cle: string) {
    this.valeurs.delete(cle);
  }
  setItem(cle: string, valeur: string) {
    this.valeurs.set(cle, String(valeur));
  }
}

export interface RacineFactice {
  attributs: Map<string, string>;
  proprietes: Map<string, string>;
}

/** Installs a new local storage and document root; returns them for inspection. */
export function installerPageFactice(): { stockage: StockageMemoire; racine: RacineFactice } {
  const stockage = new StockageMemoire();
  const racine: RacineFactice = { attributs: new Map(), proprietes: new Map() };
  Object.defineProperty(globalThis, 'localStorage', { value: stockage, configurable: true, writable: true });
  Object.defineProperty(globalThis, 'document', {
    configurable: true,
    writable: true,
    value: {
      documentElement: {
        setAttribute: (n: string, v: string) => racine.attributs.set(n, v),
        getAttribute: (n: string) => racine.attributs.get(n) ?? null,
        style: { setProperty: (n: string, v: string) => racine.proprietes.set(n, v) },
      },
    },
  });
  return { stockage, racine };
}
