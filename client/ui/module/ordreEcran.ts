// The orders of the module list, derived from the depot's view of the table so that each is
// computed once per version of the table: newest change first (the entries, which also carry
// the search texts), each column's ascending order, and the list in a column's order. Each
// can be asked for at once (the render needs it) or prepared in steps after a paint.
import type { DefinitionModule } from '../../model/types';
import type { VueTable } from '../../store';
import { preparerEntrees, preparerTextes, type EntreeListe } from './rechercheListe';
import {
  appliquerOrdre,
  ordonnerParModification,
  ordreCroissant,
  type EnEtapes,
  type OrdreColonne,
  type Tri,
} from './triListe';

const CLE_ENTREES = 'entrees';
const cleTri = (tri: Tri) => `tri:${tri.colonne}|${tri.sens}`;
const cleColonne = (colonne: string) => `ordre:${colonne}`;

export const entreesDe = (vue: VueTable) =>
  vue.deriver<EntreeListe[]>(CLE_ENTREES, (fiches, precedentes) =>
    preparerEntrees(ordonnerParModification([...fiches]), precedentes),
  );

function ordreColonne(module: DefinitionModule, vue: VueTable, colonne: string): OrdreColonne {
  return vue.deriver(cleColonne(colonne), () => ordreCroissant(module, entreesDe(vue), colonne, (e) => e.fiche));
}

/** The entries in the screen's order: newest change first, then the sort column (stable). */
export function listeOrdonnee(module: DefinitionModule, vue: VueTable, tri: Tri | null): EntreeListe[] {
  if (!tri) return entreesDe(vue);
  return vue.deriver(cleTri(tri), () =>
    appliquerOrdre(entreesDe(vue), ordreColonne(module, vue, tri.colonne), tri.sens),
  );
}

/** Whether the records' newest-change order, which every other order starts from, is known. */
export const entreesPretes = (vue: VueTable) => vue.connait(CLE_ENTREES);

/** Whether `listeOrdonnee` would answer without sorting anything (laying out a column's
 *  prepared order the other way round is one pass). */
export const ordrePret = (vue: VueTable, tri: Tri | null) =>
  vue.connait(tri ? cleTri(tri) : CLE_ENTREES) ||
  (!!tri && vue.connait(CLE_ENTREES) && vue.connait(cleColonne(tri.colonne)));

/** The work of `listeOrdonnee` cut into steps of one sort each. */
export function etapesOrdre(module: DefinitionModule, vue: VueTable, tri: Tri | null): (() => void)[] {
  return [
    () => entreesDe(vue),
    () => {
      if (tri) ordreColonne(module, vue, tri.colonne);
    },
    () => listeOrdonnee(module, vue, tri),
  ];
}

/** The columns of the wide table. */
export const colonnesLarges = (module: DefinitionModule): string[] => module.colonnes.slice(0, 6);

/**
 * What the first keystroke would otherwise wait for, prepared in steps once the whole list is
 * shown: every record's search text. A column's order is not prepared ahead: it is one sort the
 * page cannot cut finer, and prepared while someone typed it delayed keystrokes more than it
 * saved on a first click.
 */
export function preparerRecherche(vue: VueTable): EnEtapes<void> {
  return preparerTextes(entreesDe(vue));
}
