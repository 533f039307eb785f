// The back stack: a bounded, in-memory history of emplacements that makes "back" behave
// like a real history on every device. Pure functions; the shell keeps the array.
import type { Emplacement } from '../contexte';

export const MAX_PILE_RETOUR = 40;

export function memeEmplacement(a: Emplacement, b: Emplacement): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}

/** Pushes a copy of `courant` unless `cible` is the same place; keeps the newest 40. */
export function empilerEmplacement(
  pile: readonly Emplacement[],
  courant: Emplacement,
  cible: Emplacement,
): Emplacement[] {
  if (memeEmplacement(courant, cible)) return [...pile];
  const copie: Emplacement = courant.moduleId
    ? { ecran: courant.ecran, moduleId: courant.moduleId }
    : { ecran: courant.ecran };
  return [...pile, copie].slice(-MAX_PILE_RETOUR);
}

/** The previous place (or null when back has nothing to do) and the stack without it. */
export function depilerEmplacement(
  pile: readonly Emplacement[],
  courant: Emplacement,
): { precedent: Emplacement | null; pile: Emplacement[] } {
  if (pile.length > 0) return { precedent: pile[pile.length - 1]!, pile: pile.slice(0, -1) };
  if (courant.ecran !== 'accueil') return { precedent: { ecran: 'accueil' }, pile: [] };
  return { precedent: null, pile: [] };
}
