// The page's own surroundings that the screens need: its origin and address, the browser's
// name, the clipboard and a new browser window. Each answers something sensible outside a browser (tests, Node).

/** The web page's origin ("http://127.0.0.1:5173"), or the empty text outside a page. */
export function originePage(): string {
  const l = (globalThis as { location?: { origin?: unknown } }).location;
  return typeof l?.origin === 'string' && l.origin !== 'null' ? l.origin : '';
}

/** The path and query of the page's address, empty outside a page. */
export function adressePage(): { pathname: string; search: string } {
  const l = (globalThis as { location?: { pathname?: unknown; search?: unknown } }).location;
  return {
    pathname: typeof l?.pathname === 'string' ? l.pathname : '',
    search: typeof l?.search === 'string' ? l.search : '',
  };
}

/** The browser's user-agent text, empty outside a browser. */
export function agentNavigateur(): string {
  const agent = (globalThis as { navigator?: { userAgent?: unknown } }).navigator?.userAgent;
  return typeof agent === 'string' ? agent : '';
}

/** Copies the text to the clipboard; false when the page may not. */
export async function copierTexte(texte: string): Promise<boolean> {
  try {
    const pp = (globalThis as { navigator?: Navigator }).navigator?.clipboard;
    if (pp && typeof pp.writeText === 'function') {
      await pp.writeText(texte);
      return true;
    }
  } catch {
    /* refused (no focus, no permission): try the older way */
  }
  try {
    const doc = (globalThis as { document?: Document }).document;
    if (!doc) return false;
    const zone = doc.createElement('textarea');
    zone.value = texte;
    zone.setAttribute('readonly', '');
    zone.style.position = 'fixed';
    zone.style.opacity = '0';
    doc.body.appendChild(zone);
    zone.select();
    const ok = doc.execCommand('copy');
    zone.remove();
    return ok;
  } catch {
    return false;
  }
}

/** Opens the address in a new browser window without opener or referrer. */
export function ouvrirFenetre(url: string): void {
  (globalThis as { open?: (u: string, c: string, f: string) => unknown }).open?.(url, '_blank', 'noopener,noreferrer');
}
