// Persistent storage of the page's data (navigator.storage.persist): asked for once at start
// wherever the browser offers it (a secure context: the desktop window, not a phone on plain
// Wi-Fi), so the browser never evicts the clinic's records to free space. The answer is the
// browser's and only shown; nothing depends on it.

export type EtatPersistance = 'accordee' | 'refusee' | 'indisponible';

interface GestionStockage {
  persist?: () => Promise<boolean>;
  persisted?: () => Promise<boolean>;
}

function gestionnaire(): GestionStockage | undefined {
  if (!globalThis.isSecureContext) return undefined;
  const g = (globalThis.navigator as { storage?: GestionStockage } | undefined)?.storage;
  return g && typeof g.persist === 'function' && typeof g.persisted === 'function' ? g : undefined;
}

let demande: Promise<EtatPersistance> | undefined;

/** Asks once per page; later calls share the answer. Never rejects. */
export function demanderStockagePersistant(): Promise<EtatPersistance> {
  demande ??= (async () => {
    const g = gestionnaire();
    if (!g) return 'indisponible';
    try {
      return (await g.persisted!()) || (await g.persist!()) ? 'accordee' : 'refusee';
    } catch {
      return 'refusee';
    }
  })();
  return demande;
}

/** Forgets the shared answer (tests). */
export function oublierDemandePersistance(): void {
  demande = undefined;
}
