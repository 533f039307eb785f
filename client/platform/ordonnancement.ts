// Handing the event loop back during long work, so the page keeps painting and answering
// clicks. A message posted to oneself runs sooner than a zero-delay timer, which browsers
// stretch to 4 ms and more after a few nested calls.

/** Resolves on a later turn of the event loop. */
export function cederLaMain(): Promise<void> {
  return new Promise((resoudre) => {
    if (typeof MessageChannel === 'function') {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => {
        canal.port1.close();
        resoudre();
      };
      canal.port2.postMessage(null);
    } else setTimeout(resoudre, 0);
  });
}

// A hidden window draws no frame: past this delay the work runs without waiting for one.
const ATTENTE_MAX_IMAGE_MS = 500;

/**
 * Calls `f` once the page has painted its next frame (the task after it), so that what was
 * just rendered is on screen before long work starts. Returns the cancel.
 */
export function apresAffichage(f: () => void): () => void {
  let fait = false;
  const lancer = () => {
    if (fait) return;
    fait = true;
    f();
  };
  const minuterie = setTimeout(lancer, typeof requestAnimationFrame === 'function' ? ATTENTE_MAX_IMAGE_MS : 0);
  const image =
    typeof requestAnimationFrame === 'function'
      ? requestAnimationFrame(() => void cederLaMain().then(lancer))
      : undefined;
  return () => {
    fait = true;
    clearTimeout(minuterie);
    if (image !== undefined) cancelAnimationFrame(image);
  };
}

/** Runs the steps one per task (the page paints and answers input between them) once the next
 *  frame is painted; returns the cancel, which stops before the next step. */
export function enEtapesApresAffichage(etapes: readonly (() => void)[], fin?: () => void): () => void {
  let annule = false;
  let i = 0;
  const suite = () => {
    if (annule) return;
    if (i < etapes.length) {
      etapes[i++]!();
      void cederLaMain().then(suite);
    } else fin?.();
  };
  const annulerImage = apresAffichage(suite);
  return () => {
    annule = true;
    annulerImage();
  };
}

/** Calls `f` once the page has been left alone for `delaiMs` and is idle (at the latest a
 *  second later). Returns the cancel. */
export function quandInactif(f: () => void, delaiMs: number): () => void {
  let idle: number | undefined;
  const minuterie = setTimeout(() => {
    if (typeof requestIdleCallback === 'function') idle = requestIdleCallback(() => f(), { timeout: 1000 });
    else f();
  }, delaiMs);
  // Under Node (unit tests) a pending timer must not keep the process alive.
  (minuterie as unknown as { unref?: () => void }).unref?.();
  return () => {
    clearTimeout(minuterie);
    if (idle !== undefined) cancelIdleCallback(idle);
  };
}

/** Wall-clock time given to background work in one task: at this, a frame or a keystroke
 *  waits for at most one slice. */
const TRANCHE_MS = 8;

/**
 * Runs `travail` (one small unit per call; true while more remains) after the next frame is
 * painted, as many units per task as fit in a few milliseconds, handing the event loop back
 * between tasks; then `fin`. Returns the cancel, which stops before the next unit.
 */
export function enTranchesApresAffichage(travail: () => boolean, fin?: () => void, tranche = TRANCHE_MS): () => void {
  let annule = false;
  const suite = () => {
    if (annule) return;
    const debut = performance.now();
    let reste = true;
    while (reste && !annule) {
      reste = travail();
      if (performance.now() - debut >= tranche) break;
    }
    if (annule) return;
    if (reste) void cederLaMain().then(suite);
    else fin?.();
  };
  const annulerImage = apresAffichage(suite);
  return () => {
    annule = true;
    annulerImage();
  };
}
