// The list side of the module screen: reading the records (and the titles of the referenced
// tables) through the depot, search, status filter, sort, selection and the list memory.
// Search entries and sorted orders are derived from the depot's view of the table, so they are
// computed once per version of the table, and a keystroke only filters. On a large table read
// afresh, the list at the top is drawn from its head alone, and the whole order is prepared in
// steps once that is painted.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { moduleParTable } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import { apresAffichage, enEtapesApresAffichage, enTranchesApresAffichage } from '../../platform/ordonnancement';
import { definirPremierEcran, type DepotFiches, type PremierEcran, type VueTable } from '../../store';
import { champStatut, titreFiche } from './listeModule';
import { entreesPretes, etapesOrdre, listeOrdonnee, ordrePret, preparerRecherche } from './ordreEcran';
import { SEUIL_TETE, TETE, calculerPremierEcran, estTriParDefaut, premieresFiches, vueParDefaut } from './premierEcran';
import { filtrerFiches, type EntreeListe } from './rechercheListe';
import type { Tri } from './triListe';
import { useIndicateurs } from './useIndicateurs';
import { ecrireMemoire, lireMemoire } from './memoireListe';

const AUCUNE_ENTREE: EntreeListe[] = [];

// The store keeps each large list's first screenful, picked the way this screen picks it.
definirPremierEcran({
  vue: (table) => {
    const module = moduleParTable(table);
    return module ? vueParDefaut(module) : null;
  },
  calculer: calculerPremierEcran,
});

export interface ListeModule {
  /** Null while the first read runs. */
  toutes: readonly Fiche[] | null;
  /** The records shown: status filter, search and sort applied. While `complet` is false, only
   *  the head of that list (see `total`). */
  filtrees: readonly Fiche[];
  /** False while the list is drawn from its head and its whole order is being prepared. */
  complet: boolean;
  /** While the first read runs (`toutes` null), the first screenful the store kept from the
   *  previous start, when it is still exact: `filtrees` holds its rows, `retenues` nothing. */
  provisoire: { total: number; exemples: boolean } | null;
  /** The records of `filtrees` when complete, in no particular order otherwise: what the count,
   *  the indicators and "select all" take. */
  retenues: readonly Fiche[];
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
  const [conserve, setConserve] = useState<PremierEcran | null>(null);
  const [, setOrdresPrets] = useState(0);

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

  const filtreEffectif = statut ? filtre : 'TOUS';
  // Before the whole table is read, the kept first screenful stands for the default view.
  const parDefaut =
    !formation &&
    recherche === '' &&
    filtreEffectif === 'TOUS' &&
    defilement.current === 0 &&
    estTriParDefaut(module, tri);
  // Asked for at the first render, before anything else reads: the whole read would hold the
  // database and the page for over a second before this small one could answer.
  const [lectureConserve] = useState(() =>
    !vue && parDefaut && depot.premierEcran ? { table: module.table, lu: depot.premierEcran(module.table) } : null,
  );
  const conserveVu = useRef(false);

  useEffect(() => {
    let actif = true;
    void (async () => {
      // Only before the first read: a later one (another module, a reload) finds nothing kept.
      const premiere = !conserveVu.current && lectureConserve?.table === module.table;
      conserveVu.current = true;
      const p = premiere ? await lectureConserve.lu : undefined;
      if (actif && p && p.vue === vueParDefaut(module)) {
        setConserve(p);
        // Painted first; the whole read then goes on as without it.
        await new Promise<void>((ok) => apresAffichage(ok));
      }
      if (actif) await charger();
    })();
    const desabonner = depot.abonner?.(() => void charger());
    return () => {
      actif = false;
      desabonner?.();
    };
  }, [depot, charger, lectureConserve, module]);
  const provisoire = !vue && parDefaut && conserve ? conserve : null;
  // The head stands for the list while a version of the table is new (two sorts to wait for;
  // a later sort is one, about the price of finding the head), where the screen shows the top
  // of it and no search (which needs every record's text anyway) is on.
  const tete =
    !!vue &&
    vue.fiches.length > SEUIL_TETE &&
    recherche === '' &&
    defilement.current === 0 &&
    !entreesPretes(vue) &&
    !ordrePret(vue, tri);
  useEffect(() => {
    if (!tete || !vue) return;
    return enEtapesApresAffichage(etapesOrdre(module, vue, tri), () => setOrdresPrets((n) => n + 1));
  }, [tete, vue, module, tri]);
  const premieres = useMemo(
    () => (tete && vue ? premieresFiches(module, vue.fiches, tri, filtreEffectif, TETE) : null),
    [tete, vue, module, tri, filtreEffectif],
  );

  // Each column's order is prepared once per version of the table, both directions read from
  // it; the filter keeps the order. Search texts are prepared in short slices once the whole
  // list is shown.
  const triees = vue && !tete ? listeOrdonnee(module, vue, tri) : AUCUNE_ENTREE;
  useEffect(() => {
    if (tete || !vue) return;
    const etapes = preparerRecherche(vue);
    return enTranchesApresAffichage(() => !etapes.next().done);
  }, [tete, vue]);
  // A keystroke filters the earlier result it extends; erasing finds the earlier result as it was.
  const completes = useMemo(
    () => (tete ? null : filtrerFiches(triees, filtreEffectif, recherche)),
    [tete, triees, filtreEffectif, recherche],
  );
  const retenues = useMemo(
    () =>
      completes ?? (filtreEffectif === 'TOUS' ? vue!.fiches : vue!.fiches.filter((f) => f.statut === filtreEffectif)),
    [completes, vue, filtreEffectif],
  );
  const filtrees = provisoire ? provisoire.fiches : (completes ?? premieres ?? []);
  const indicateurs = useIndicateurs(module, vue, retenues, filtreEffectif, recherche, devise, tete || !!provisoire);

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
    complet: !tete && !provisoire,
    provisoire: provisoire && { total: provisoire.total, exemples: provisoire.exemples },
    retenues,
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
        s.size === retenues.length && retenues.length > 0
          ? new Set<string>()
          : new Set(retenues.map((f) => String(f.id ?? ''))),
      ),
    deselectionner: (ids) => setSelection((s) => new Set([...s].filter((id) => !ids.includes(id)))),
  };
}
