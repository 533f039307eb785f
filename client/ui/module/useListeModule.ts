// The list side of the module screen: reading the records (and the titles of the referenced
// tables) through the depot, search, status filter, sort, selection and the list memory.
// Search entries and sorted orders are derived from the depot's view of the table, so they are
// computed once per version of the table, and a keystroke only filters.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DefinitionModule, Fiche } from '../../model/types';
import type { DepotFiches, VueTable } from '../../store';
import { champStatut, titreFiche } from './listeModule';
import { filtrerFiches, preparerEntrees, preparerTextesEnArrierePlan, type EntreeListe } from './rechercheListe';
import { appliquerOrdre, ordonnerParModification, ordreCroissant, type Tri } from './triListe';
import { useIndicateurs } from './useIndicateurs';
import { ecrireMemoire, lireMemoire } from './memoireListe';

export interface ListeModule {
  /** Null while the first read runs. */
  toutes: readonly Fiche[] | null;
  /** The records shown: status filter, search and sort applied. */
  filtrees: Fiche[];
  indicateurs: { libelle: string; valeur: string }[];
  references: Record<string, string[]>;
  recherche: string;
  filtre: string;
  tri: Tri | null;
  selection: ReadonlySet<string>;
  /** Scroll position of the list when it was last drawn. */
  defilement: number;
  suivreDefilement(position: number): void;
  /** Reads again; resolves with the records read. */
  charger(): Promise<readonly Fiche[]>;
  changerRecherche(texte: string): void;
  changerFiltre(filtre: string): void;
  effacerFiltres(): void;
  trierPar(cle: string): void;
  /** Writes the whole list state into the memory (before a form or sheet opens). */
  memoriser(): void;
  basculer(id: string): void;
  toutBasculer(): void;
  deselectionner(ids: readonly string[]): void;
}

const entreesDe = (vue: VueTable) =>
  vue.deriver<EntreeListe[]>('entrees', (fiches, precedentes) =>
    preparerEntrees(ordonnerParModification([...fiches]), precedentes),
  );

export function useListeModule(
  module: DefinitionModule,
  depot: DepotFiches,
  formation: boolean,
  devise: string,
  /** Called with the records after each read; kept for the life of the screen. */
  relu: (fiches: readonly Fiche[]) => void,
): ListeModule {
  const statut = champStatut(module);
  const memoire = useMemo(() => lireMemoire(module.id), [module.id]);
  const [vue, setVue] = useState<VueTable | null>(() => depot.enCache(module.table, formation) ?? null);
  const [references, setReferences] = useState<Record<string, string[]>>({});
  const [recherche, setRecherche] = useState(memoire.recherche);
  const [filtre, setFiltre] = useState(memoire.filtre);
  const [tri, setTri] = useState<Tri | null>(memoire.tri);
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set<string>());
  const defilement = useRef(memoire.defilement);
  const chargement = useRef(0);

  const charger = useCallback(async (): Promise<readonly Fiche[]> => {
    const numero = ++chargement.current;
    const lue = (await depot.lire(module.table, formation)).vue;
    const tablesRef = [...new Set(module.champs.map((c) => c.reference).filter((t): t is string => !!t))];
    const refs: Record<string, string[]> = {};
    // An unreadable referenced table gives an empty list.
    for (const table of tablesRef) {
      const titres = (await depot.lire(table, formation)).vue.fiches.map(titreFiche).filter(Boolean);
      refs[table] = [...new Set(titres)];
    }
    if (numero === chargement.current) {
      setVue(lue);
      setReferences(refs);
      relu(lue.fiches);
    }
    return lue.fiches;
  }, [depot, module, formation, relu]);

  useEffect(() => {
    void charger();
    return depot.abonner?.(() => void charger());
  }, [depot, charger]);

  // Search texts are prepared in idle time after opening. Each column's order is prepared once
  // per version of the table, both directions read from it; the filter keeps the order.
  const entrees = useMemo(() => (vue ? entreesDe(vue) : []), [vue]);
  useEffect(() => preparerTextesEnArrierePlan(entrees), [entrees]);
  const triees = useMemo(() => {
    if (!vue || !tri) return entrees;
    const { colonne, sens } = tri;
    return vue.deriver(`tri:${colonne}|${sens}`, () => {
      const ordre = vue.deriver(`ordre:${colonne}`, () => ordreCroissant(module, entrees, colonne, (e) => e.fiche));
      return appliquerOrdre(entrees, ordre, sens);
    });
  }, [vue, entrees, module, tri]);
  // A keystroke filters the earlier result it extends; erasing finds the earlier result as it was.
  const filtreEffectif = statut ? filtre : 'TOUS';
  const filtrees = useMemo(() => filtrerFiches(triees, filtreEffectif, recherche), [triees, filtreEffectif, recherche]);
  const indicateurs = useIndicateurs(module, vue, filtrees, filtreEffectif, recherche, devise);

  const changerRecherche = (r: string) => {
    setRecherche(r);
    ecrireMemoire(module.id, { recherche: r });
  };
  const changerFiltre = (f: string) => {
    setFiltre(f);
    ecrireMemoire(module.id, { filtre: f });
  };

  return {
    toutes: vue ? vue.fiches : null,
    filtrees,
    indicateurs,
    references,
    recherche,
    filtre,
    tri,
    selection,
    defilement: defilement.current,
    // The memory follows the scroll, so that it holds the position whenever the screen goes.
    suivreDefilement: (position) => {
      defilement.current = position;
      ecrireMemoire(module.id, { defilement: position });
    },
    charger,
    changerRecherche,
    changerFiltre,
    effacerFiltres: () => {
      changerRecherche('');
      changerFiltre('TOUS');
    },
    trierPar: (cle) => {
      const nouveau: Tri =
        tri && tri.colonne === cle
          ? { colonne: cle, sens: tri.sens === 'asc' ? 'desc' : 'asc' }
          : { colonne: cle, sens: 'asc' };
      setTri(nouveau);
      ecrireMemoire(module.id, { tri: nouveau });
    },
    memoriser: () => ecrireMemoire(module.id, { recherche, filtre, tri, defilement: defilement.current }),
    basculer: (id) =>
      setSelection((s) => {
        const copie = new Set(s);
        if (copie.has(id)) copie.delete(id);
        else copie.add(id);
        return copie;
      }),
    toutBasculer: () =>
      setSelection((s) =>
        s.size === filtrees.length && filtrees.length > 0
          ? new Set<string>()
          : new Set(filtrees.map((f) => String(f.id ?? ''))),
      ),
    deselectionner: (ids) => setSelection((s) => new Set([...s].filter((id) => !ids.includes(id)))),
  };
}
