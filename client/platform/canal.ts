// Messages between the pages of one origin (two tabs of the principal in a browser). Where the
// browser has no BroadcastChannel the page simply works alone: nothing is sent or received.
export interface Canal {
  publier(message: unknown): void;
  fermer(): void;
}

const SANS_CANAL: Canal = { publier() {}, fermer() {} };

function creer(nom: string, surMessage: (message: unknown) => void): BroadcastChannel | null {
  if (typeof BroadcastChannel !== 'function') return null;
  const canal = new BroadcastChannel(nom);
  // Under Node (unit tests) an open channel would keep the process alive.
  (canal as unknown as { unref?: () => void }).unref?.();
  canal.addEventListener('message', (e: MessageEvent) => surMessage(e.data));
  return canal;
}

export function ouvrirCanal(nom: string, ecouteur: (message: unknown) => void): Canal {
  const canal = creer(nom, ecouteur);
  if (!canal) return SANS_CANAL;
  return {
    publier: (message) => canal.postMessage(message),
    fermer: () => canal.close(),
  };
}

/** Member of the messages by which the pages of a discreet channel learn of each other. */
export const PRESENCE = 'korval-presence';

const presence = (message: unknown): unknown =>
  typeof message === 'object' && message !== null ? (message as Record<string, unknown>)[PRESENCE] : undefined;

/**
 * A channel that sends nothing while no other page of the origin is known to listen: a page
 * alone (the desktop window) pays nothing per message. Each page says "bonjour" on opening and
 * answers every "bonjour" with "present"; any message from another page makes it known. What
 * went unsent until then is sent once, each distinct message once (the messages are few
 * distinct values), so the other page misses nothing that happened before they met.
 */
export function ouvrirCanalDiscret(nom: string, ecouteur: (message: unknown) => void): Canal {
  let autrePage = false;
  const retenus = new Map<string, unknown>();
  const canal = creer(nom, (message) => {
    const signe = presence(message);
    if (signe === 'bonjour') canal?.postMessage({ [PRESENCE]: 'present' });
    if (!autrePage) {
      autrePage = true;
      for (const retenu of retenus.values()) canal?.postMessage(retenu);
      retenus.clear();
    }
    if (signe === undefined) ecouteur(message);
  });
  if (!canal) return SANS_CANAL;
  canal.postMessage({ [PRESENCE]: 'bonjour' });
  return {
    publier(message) {
      if (autrePage) canal.postMessage(message);
      else retenus.set(JSON.stringify(message) ?? '', message);
    },
    fermer: () => canal.close(),
  };
}
