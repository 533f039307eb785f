// The indicator strip of the module list. Indicators depend on which records are shown, not on
// their order: they are kept per version of the table, filter and search, so that a sort or an
// erased search finds them. On a large list the ones not known yet are computed just after the
// list is painted (the strip keeps the previous figures for that moment), so that a keystroke
// waits for the list alone.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Fiche } from '../../model/types';
import type { VueTable } from '../../store';
import { calculerIndicateurs } from './listeModule';
import { normaliserRecherche } from './rechercheListe';

export interface Indicateur {
  libelle: string;
  valeur: string;
}

/** Up to this many records shown, the indicators come with the list in the same render. */
const SEUIL_DIFFERE = 2000;

export function useIndicateurs(
  module: DefinitionModule,
  vue: VueTable | null,
  fiches: readonly Fiche[],
  filtre: string,
  recherche: string,
  devise: string,
  /** The list is drawn from its head: nothing is computed before that is painted. */
  differer = false,
): Indicateur[] {
  const cle = `${module.id}|${devise}|${filtre}|${normaliserRecherche(recherche)}`;
  const connus = vue?.deriver('indicateurs', () => new Map<string, Indicateur[]>());
  const affiches = useRef<Indicateur[] | null>(null);
  const [, setCalcules] = useState(0);
  let valeur = connus?.get(cle);
  if (!valeur && !differer && (affiches.current === null || fiches.length <= SEUIL_DIFFERE)) {
    valeur = calculerIndicateurs(module, fiches, devise);
    connus?.set(cle, valeur);
  }
  useEffect(() => {
    if (valeur || !connus) return;
    const minuterie = setTimeout(() => {
      if (!connus.has(cle)) connus.set(cle, calculerIndicateurs(module, fiches, devise));
      setCalcules((n) => n + 1);
    }, 0);
    return () => clearTimeout(minuterie);
  }, [valeur, connus, cle, module, fiches, devise]);
  if (valeur) affiches.current = valeur;
  // The strip keeps its height while its first figures are computed: the list does not move.
  return (
    affiches.current ?? (differer ? module.indicateurs.map((i) => ({ libelle: i.libelle, valeur: '\u00a0' })) : [])
  );
}
