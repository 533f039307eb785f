// Per-module list state kept for the life of the page (never persisted): search, status
// filter, sort and scroll position come back when the module is opened again.
import { moduleParId } from '../../model/catalogue';
import type { Tri } from './triListe';

export interface MemoireListe {
  recherche: string;
  filtre: string;
  tri: Tri | null;
  defilement: number;
}

const memoires = new Map<string, MemoireListe>();

export function lireMemoire(moduleId: string): MemoireListe {
  const m = memoires.get(moduleId);
  if (m) return { ...m };
  const module = moduleParId(moduleId);
  return { recherche: '', filtre: 'TOUS', tri: { ...module.triDefaut }, defilement: 0 };
}

export function ecrireMemoire(moduleId: string, changement: Partial<MemoireListe>): void {
  memoires.set(moduleId, { ...lireMemoire(moduleId), ...changement });
}
