// The head of a large list without ordering all of it: the records a first screenful shows
// (and the column widths are measured on), picked in one pass over the table. Ordering twenty
// thousand records takes long on a slow PC; picking the first few hundred takes a fraction of
// it, so the screen paints them while the whole order is prepared after.
import { moduleParTable } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import type { PremierEcran } from '../../store';
import { ECHANTILLON } from './largeursColonnes';
import { estExemple } from './listeModule';
import { clesDeColonne, cleModification, type Cle, type Tri } from './triListe';

/** Above this many records, an order not known yet is drawn from the list's head first. */
export const SEUIL_TETE = 2000;
/** The head: a screenful and more, and every record the column widths are measured on, so
 *  that neither the rows nor the columns move when the whole list takes its place. */
export const TETE = Math.max(ECHANTILLON, 100);

interface Candidat {
  fiche: Fiche;
  rang: number;
  modification: string;
  cle: Cle;
}

/**
 * The first `k` records of the list as the screen orders it, status filter applied and no
 * search: newest change first, then the sort column when there is one (stable, so equal keys
 * keep the newest-change order), and equal on both in the order of `fiches` (primary-key
 * order, as the store reads it).
 */
export function premieresFiches(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  tri: Tri | null,
  filtre: string,
  k: number,
): Fiche[] {
  const colonne = tri ? clesDeColonne(module, tri.colonne) : null;
  const sens = tri?.sens === 'desc' ? -1 : 1;
  const avant = (a: Candidat, b: Candidat): number => {
    if (colonne) {
      const c = colonne.comparer(a.cle, b.cle) * sens;
      if (c !== 0) return c;
    }
    if (a.modification !== b.modification) return a.modification > b.modification ? -1 : 1;
    return a.rang - b.rang;
  };
  // Kept in screen order; most records lose to the last one kept, on their sort key alone.
  const tete: Candidat[] = [];
  if (k <= 0) return [];
  for (let rang = 0; rang < fiches.length; rang++) {
    const fiche = fiches[rang]!;
    if (filtre !== 'TOUS' && fiche.statut !== filtre) continue;
    const cle = colonne ? colonne.cle(fiche) : '';
    const dernier = tete.length === k ? tete[k - 1]! : undefined;
    if (dernier && colonne && colonne.comparer(cle, dernier.cle) * sens > 0) continue;
    const candidat: Candidat = { fiche, rang, modification: cleModification(fiche), cle };
    // Records come in rank order: a record equal to the last one kept comes after it.
    if (dernier && avant(candidat, dernier) >= 0) continue;
    let bas = 0;
    let haut = tete.length;
    while (bas < haut) {
      const milieu = (bas + haut) >>> 1;
      if (avant(tete[milieu]!, candidat) < 0) bas = milieu + 1;
      else haut = milieu;
    }
    tete.splice(bas, 0, candidat);
    if (tete.length > k) tete.pop();
  }
  return tete.map((c) => c.fiche);
}

/** Names the default view's order and head size: a screenful kept for another is not used. */
export const vueParDefaut = (module: DefinitionModule) =>
  `${module.triDefaut.colonne}|${module.triDefaut.sens}|${TETE}`;

export const estTriParDefaut = (module: DefinitionModule, tri: Tri | null) =>
  !!tri && tri.colonne === module.triDefaut.colonne && tri.sens === module.triDefaut.sens;

/** The first screenful the store keeps for a module's large list (records outside training
 *  mode): its default view, status filter 'TOUS', no search. */
export function calculerPremierEcran(table: string, fiches: readonly Fiche[]): PremierEcran | null {
  const module = moduleParTable(table);
  if (!module || fiches.length <= SEUIL_TETE) return null;
  return {
    vue: vueParDefaut(module),
    fiches: premieresFiches(module, fiches, module.triDefaut, 'TOUS', TETE),
    total: fiches.length,
    exemples: fiches.every(estExemple),
  };
}
