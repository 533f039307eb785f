// Messages between the pages of one origin (two tabs of the principal in a browser). Where the
// browser has no BroadcastChannel the page simply works alone: nothing is sent or received.
export interface Canal {
  publier(message: unknown): void;
  fermer(): void;
}

export function ouvrirCanal(nom: string, ecouteur: (message: unknown) => void): Canal {
  if (typeof BroadcastChannel !== 'function') return { publier() {}, fermer() {} };
  const canal = new BroadcastChannel(nom);
  // Under Node (unit tests) an open channel would keep the process alive.
  (canal as unknown as { unref?: () => void }).unref?.();
  canal.addEventListener('message', (e: MessageEvent) => ecouteur(e.data));
  return {
    publier: (message) => canal.postMessage(message),
    fermer: () => canal.close(),
  };
}
