// The desktop shell's native bridge, as the rest of the client sees it. The WebKitGTK window
// injects window.__KORVAL_NATIF__ before any page script; in the app-mode window (Edge,
// Chromium) this module defines it over HTTP when the page was given the launch secret
// (pontApplication.ts). A plain browser or a secondary device has none, and callers then use
// their browser fallbacks. Every rejection is an Error whose message is the shell's French text.
import { annoncerPageChargee, invoquerParHttp, lireSecretPont } from './pontApplication';
import { stockageSession } from './stockage';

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

/** Name of the page event by which the desktop window answers a print request. */
export const EVENEMENT_IMPRESSION = 'korval-impression';

/**
 * True where the window itself runs the system's print dialog for the page's print request
 * and then tells the page the outcome (the desktop window on Linux). Elsewhere the browser's
 * own print applies.
 */
export function impressionParLaFenetre(): boolean {
  return (globalThis as { __KORVAL_IMPRESSION_FENETRE__?: unknown }).__KORVAL_IMPRESSION_FENETRE__ === true;
}

/**
 * Asks the window to print the page and waits for its answer: "imprimer" (the dialog was shown
 * and the user printed), "annuler" (shown, then closed), "erreur: …", or "sans-reponse" when
 * the window did not even say it opened its dialog ("ouverte") within `delaiMs`. Once it did,
 * the user may take all the time they need in the dialog.
 */
export async function imprimerParLaFenetre(delaiMs = 10000): Promise<string> {
  let ouverte = false;
  let reponse: string | null = null;
  let reveiller: () => void = () => {};
  const ecoute = (e: Event) => {
    const detail = String((e as CustomEvent).detail ?? '');
    if (detail === 'ouverte') ouverte = true;
    else reponse = detail;
    reveiller();
  };
  window.addEventListener(EVENEMENT_IMPRESSION, ecoute);
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  try {
    // print() may return at once or only once the dialog is closed, depending on the engine;
    // the wait starts after it, so that time spent in a dialog that held print() never counts.
    window.print();
    minuterie = setTimeout(() => reveiller(), delaiMs);
    while (reponse === null) {
      const avant = ouverte;
      await new Promise<void>((ok) => (reveiller = ok));
      if (reponse === null && !ouverte && !avant) return 'sans-reponse';
    }
    return reponse;
  } finally {
    clearTimeout(minuterie);
    window.removeEventListener(EVENEMENT_IMPRESSION, ecoute);
  }
}

/** Defines the bridge of the app-mode window, once, before the application asks for it. */
function installerPontApplication(): void {
  if (typeof window === 'undefined' || window.__KORVAL_NATIF__ || !/^http:$/.test(window.location.protocol)) return;
  const secret = lireSecretPont(
    {
      fragment: window.location.hash,
      sansFragment: window.location.pathname + window.location.search,
      remplacer: (adresse) => window.history.replaceState(window.history.state, '', adresse),
    },
    stockageSession,
  );
  if (!secret) return;
  const envoyer = (url: string, init: RequestInit) => window.fetch(url, init);
  Object.defineProperty(window, '__KORVAL_NATIF__', {
    value: Object.freeze({ invoquer: invoquerParHttp(envoyer, secret) }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
  const annoncer = () => void annoncerPageChargee(envoyer, secret).catch(() => undefined);
  if (document.readyState === 'complete') annoncer();
  else window.addEventListener('load', annoncer, { once: true });
}

installerPontApplication();
