// The orders of the module list, derived from the depot's view of the table so that each is
// computed once per version of the table: newest change first (the entries, which also carry
// the search texts), each column's ascending order, and the list in a column's order. Each
// can be asked for at once (the render needs it) or prepared in steps after a paint.
import type { DefinitionModule, Fiche } from '../../model/types';
import type { VueTable } from '../../store';
import { colonnesCompactes } from './listeModule';
import { preparerEntrees, preparerTextes, type EntreeListe } from './rechercheListe';
import {
  appliquerOrdre,
  ordonnerParModification,
  ordreCroissant,
  ordreCroissantEnEtapes,
  type EnEtapes,
  type OrdreColonne,
  type Tri,
} from './triListe';

const CLE_ENTREES = 'entrees';
/** Rows whose texts are measured in one step of `preparerListe`. */
const PAS_MESURE = 25;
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

/** The columns a header click can sort by, wide table and phone list together. */
export const colonnesTriables = (module: DefinitionModule): string[] => [
  ...new Set([...colonnesLarges(module), ...colonnesCompactes(module).map((c) => c.cle)]),
];

/**
 * What the first keystroke and a column's first click would otherwise wait for, prepared in
 * steps once the whole list is shown: every record's search text, then each column's order,
 * and `tete.mesurer` is given the first `combien` records of each column's order both ways,
 * one measured column at a time (the screen measures their texts for the column widths). An
 * order the screen needed meanwhile is kept as it was computed; it is the same order.
 */
export function* preparerListe(
  module: DefinitionModule,
  vue: VueTable,
  colonnes: readonly string[],
  tete?: { combien: number; colonnes: readonly string[]; mesurer: (fiches: readonly Fiche[], colonne: string) => void },
): EnEtapes<void> {
  const entrees = entreesDe(vue);
  yield* preparerTextes(entrees);
  for (const colonne of colonnes) {
    let ordre: OrdreColonne;
    if (vue.connait(cleColonne(colonne))) ordre = ordreColonne(module, vue, colonne);
    else {
      const prepare = yield* ordreCroissantEnEtapes(module, entrees, colonne, (e) => e.fiche);
      ordre = vue.deriver(cleColonne(colonne), () => prepare);
    }
    if (!tete) continue;
    for (const sens of ['asc', 'desc'] as const) {
      const fiches = appliquerOrdre(entrees, ordre, sens, tete.combien).map((e) => e.fiche);
      // A few rows at a time: measuring the widest of each part measures at least what the
      // widest of the whole needs, and no step holds the page for long.
      for (const mesuree of tete.colonnes)
        for (let i = 0; i < fiches.length; i += PAS_MESURE) {
          yield;
          tete.mesurer(fiches.slice(i, i + PAS_MESURE), mesuree);
        }
    }
  }
}
