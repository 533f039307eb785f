// When the kept first screenfuls are written: a few seconds after the last change of their
// table, once the page is idle, one table at a time, so that neither the opening of a list nor
// a run of saves waits for them.
import type { Fiche } from '../model/types';
import { quandInactif } from '../platform/ordonnancement';
import type { PremierEcran } from './premierEcranConserve';

/** How the screens pick a table's first screenful. */
export interface CalculPremierEcran {
  /** Names the view the screenful is picked for (order, size); null when the table has none. */
  vue(table: string): string | null;
  /** The first screenful of the table's list (records outside training mode, primary-key
   *  order), or null when the list is too small to need one. */
  calculer(table: string, fiches: readonly Fiche[]): PremierEcran | null;
}

const DELAI_MS = 3000;

const enAttente = new Map<string, { travail: () => Promise<void>; annuler: () => void }>();
let file: Promise<void> = Promise.resolve();

function lancer(table: string): Promise<void> {
  const tache = enAttente.get(table);
  if (!tache) return file;
  enAttente.delete(table);
  tache.annuler();
  file = file.then(tache.travail).catch(() => {
    /* nothing kept: the next open reads the whole table, as without it */
  });
  return file;
}

/** Runs `travail` later for this table; a later call for the same table replaces it. */
export function planifierPremierEcran(table: string, travail: () => Promise<void>): void {
  enAttente.get(table)?.annuler();
  const annuler = quandInactif(() => void lancer(table), DELAI_MS);
  enAttente.set(table, { travail, annuler });
}

/** Runs at once what waits (tests and benchmarks, which do not wait for the page's idle time). */
export async function ecrirePremiersEcransEnAttente(): Promise<void> {
  for (const table of [...enAttente.keys()]) void lancer(table);
  await file;
}
