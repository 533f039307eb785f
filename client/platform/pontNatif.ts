// The desktop shell's native bridge, as the rest of the client sees it. The shell injects
// window.__KORVAL_NATIF__ before any page script; a plain browser or a secondary device has
// none, and callers then use their browser fallbacks. Every rejection is an Error whose
// message is the shell's French text.

interface PontKorval {
  invoquer(nom: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __KORVAL_NATIF__?: PontKorval;
  }
}

function pont(): PontKorval | undefined {
  const candidat = (globalThis as { __KORVAL_NATIF__?: unknown }).__KORVAL_NATIF__;
  return candidat && typeof (candidat as PontKorval).invoquer === 'function' ? (candidat as PontKorval) : undefined;
}

/** True inside the desktop window, where native commands can be called. */
export function pontNatifDisponible(): boolean {
  return pont() !== undefined;
}

/**
 * Calls the native command `nom` with its named arguments. Resolves with the command's result
 * (a text, or null when it answers nothing); rejects with Error(French text) on a refusal,
 * a command error, or when there is no bridge.
 */
export async function invoquerNatif<T>(nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const p = pont();
  if (!p) throw new Error("Commandes natives indisponibles hors de l'application de bureau.");
  try {
    return (await p.invoquer(nom, args)) as T;
  } catch (e) {
    throw e instanceof Error ? e : new Error(typeof e === 'string' ? e : String(e));
  }
}
