// The phone's own back button in a browser. The application keeps one history entry of its
// own above the page's: the system back pops it, the entry is put back at once and the back
// is handed to the application ("korval-back"), which closes a dialog, leaves a form or returns
// to the previous screen. So the browser never leaves the application on a back press.

const MARQUE = 'korval-garde-retour';

export function activerRetourNavigateur(surRetour: () => void): () => void {
  const h = globalThis.history;
  const w = globalThis.window;
  if (!h || !w || typeof h.pushState !== 'function') return () => {};
  const garde = () => h.pushState({ [MARQUE]: true }, '');
  // After a reload the entry is already there: one is enough.
  if (!(h.state && (h.state as Record<string, unknown>)[MARQUE])) garde();
  const surPop = () => {
    garde();
    surRetour();
  };
  w.addEventListener('popstate', surPop);
  return () => w.removeEventListener('popstate', surPop);
}
