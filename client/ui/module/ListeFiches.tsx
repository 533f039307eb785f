// The records table of the module screen, wide or phone layout. Only the rows in view (plus a
// margin) are in the document: rows have a fixed height and two spacer rows stand for the
// rest, so a list of twenty thousand records costs the same to draw as one of fifty.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { champParCle } from '../../model/catalogue';
import { formaterMontant } from '../../model/nombres';
import type { Fiche } from '../../model/types';
import { LIGNE_ENTETE } from '../../documents/alignement';
import { celluleAlignee } from '../documents/celluleAlignee';
import {
  LARGEUR_SELECTION,
  largeurActions,
  largeursColonnes,
  memesLargeurs,
  type LargeursColonnes,
} from './largeursColonnes';
import { classeAlignement, LigneFiche, type Colonne, type ProprietesLignes } from './LigneFiche';
import { alignementColonne, colonnesCompactes, sommeColonne } from './listeModule';
import { mesureTexte } from './mesureTexte';
import { placesDesLignes, type Places } from './placesLignes';
import { colonnesLarges } from './ordreEcran';
import type { Tri } from './triListe';
import './ListeFiches.css';

export const HAUTEUR_LIGNE_LARGE = 44;
export const HAUTEUR_LIGNE_TELEPHONE = 48;
const MARGE_LIGNES = 12;

export interface ProprietesListe extends ProprietesLignes {
  fiches: readonly Fiche[];
  /** The list's length when `fiches` is only its head (the rest is being ordered). */
  total?: number;
  tri: Tri | null;
  defilementInitial: number;
  onDefilement(position: number): void;
  onTrier(cle: string): void;
  onToutBasculer(): void;
}

export function ListeFiches(p: ProprietesListe) {
  const cadre = useRef<HTMLDivElement>(null);
  // Read once: the list comes back where it was left, later renders do not move it.
  const [initial] = useState(p.defilementInitial);
  const [haut, setHaut] = useState(initial);
  const [hauteurVue, setHauteurVue] = useState(600);
  const [largeurCadre, setLargeurCadre] = useState(0);
  // More of the table to the right: the pinned column casts a shadow over what it covers.
  const [suite, setSuite] = useState(false);
  const hauteurLigne = p.telephone ? HAUTEUR_LIGNE_TELEPHONE : HAUTEUR_LIGNE_LARGE;

  useLayoutEffect(() => {
    const el = cadre.current;
    if (!el) return;
    el.scrollTop = initial;
    setHaut(el.scrollTop);
    setHauteurVue(el.clientHeight || 600);
    setLargeurCadre(el.clientWidth);
  }, [initial]);

  useEffect(() => {
    const el = cadre.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const obs = new ResizeObserver(() => {
      setHauteurVue(el.clientHeight || 600);
      setLargeurCadre(el.clientWidth);
    });
    obs.observe(el);
    return () => obs.disconnect();
  }, []);

  const trame = useRef(0);
  const auDefilement = () => {
    if (trame.current) return;
    trame.current = requestAnimationFrame(() => {
      trame.current = 0;
      const el = cadre.current;
      if (!el) return;
      setHaut(el.scrollTop);
      setSuite(el.scrollLeft + el.clientWidth < el.scrollWidth - 1);
      p.onDefilement(el.scrollTop);
    });
  };

  const colonnes: Colonne[] = p.telephone
    ? colonnesCompactes(p.module).map((c) => ({ cle: c.cle, entete: c.libelle, alignement: c.alignement }))
    : colonnesLarges(p.module).map((cle) => {
        const champ = champParCle(p.module, cle);
        return { cle, entete: champ?.libelle ?? cle, alignement: alignementColonne(champ) };
      });

  // The same widths as before keep the same object: the table is not measured again for them.
  const precedentes = useRef<LargeursColonnes | null>(null);
  const largeurs = useMemo(() => {
    if (p.telephone) return null;
    const l = largeursColonnes(
      p.module,
      colonnes.map((c) => c.cle),
      p.fiches,
      p.devise,
      p.peutEcrire,
      largeurCadre,
      mesureTexte,
    );
    if (!precedentes.current || !memesLargeurs(precedentes.current, l)) precedentes.current = l;
    return precedentes.current;
    // The columns follow the module and the layout; listing them would recompute on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.telephone, p.module, p.fiches, p.devise, p.peutEcrire, largeurCadre]);
  useLayoutEffect(() => {
    const el = cadre.current;
    if (el) setSuite(el.scrollLeft + el.clientWidth < el.scrollWidth - 1);
  }, [largeurs]);

  const n = p.total ?? p.fiches.length;
  const debut = Math.max(0, Math.floor(haut / hauteurLigne) - MARGE_LIGNES);
  const fin = Math.min(n, Math.ceil((haut + hauteurVue) / hauteurLigne) + MARGE_LIGNES);
  const visibles = p.fiches.slice(debut, Math.min(fin, p.fiches.length));
  // A record still in view keeps its row; one coming into view takes the row of one that left
  // (see placesLignes): a sort rewrites rows in place instead of building new ones.
  const places = useRef<Places>(new Map());
  const cles = useMemo(() => {
    const r = placesDesLignes(
      visibles.map((f) => String(f.id ?? '')),
      places.current,
    );
    places.current = r.places;
    return r.cles;
    // The rows in view are the slice of `p.fiches` between these bounds.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.fiches, debut, fin]);
  const toutes = n > 0 && p.selection.size === n;
  const nbColonnes = colonnes.length + 2;

  const marqueTri = (cle: string) => {
    if (!p.tri || p.tri.colonne !== cle) return '';
    if (p.telephone) return p.tri.sens === 'asc' ? ' ▲' : ' ▼';
    return p.tri.sens === 'asc' ? ' [A-Z]' : ' [Z-A]';
  };

  const montants = p.telephone ? colonnesCompactes(p.module).filter((c) => c.montant) : [];

  return (
    <div
      class={`korval-liste-cadre ${p.telephone ? 'telephone' : 'large'}${suite ? ' suite' : ''}`}
      ref={cadre}
      onScroll={auDefilement}
      style={{ '--hauteur-ligne': `${hauteurLigne}px` }}
      // Focusable so the arrow keys scroll a table wider than its frame.
      tabIndex={0}
      role="region"
      aria-label={`Liste ${p.module.nom}`}
    >
      <table class="korval-liste" style={largeurs ? { width: `${largeurs.total}px` } : undefined}>
        {largeurs && (
          <colgroup>
            <col style={{ width: `${LARGEUR_SELECTION}px` }} />
            {largeurs.largeurs.map((l) => (
              <col style={l === null ? undefined : { width: `${l}px` }} />
            ))}
            <col style={{ width: `${largeurActions(p.peutEcrire)}px` }} />
          </colgroup>
        )}
        {p.telephone && (
          <colgroup>
            <col class="c-selection" />
            {colonnes.map((c, i) => {
              const champ = champParCle(p.module, c.cle);
              const type =
                champ?.type === 'statut'
                  ? 'statut'
                  : c.alignement === 'droite'
                    ? 'montant'
                    : champ?.type === 'date'
                      ? 'date'
                      : i === 0
                        ? 'premiere'
                        : 'texte';
              return <col class={`c-${type}`} />;
            })}
            <col class="c-actions" />
          </colgroup>
        )}
        <thead>
          <tr>
            <th class="selection">
              <input
                type="checkbox"
                aria-label="Tout sélectionner"
                checked={toutes}
                disabled={n === 0}
                onChange={p.onToutBasculer}
              />
            </th>
            {colonnes.map((c, i) => {
              const aligne =
                !p.telephone && p.documents ? celluleAlignee(p.documents, p.module, LIGNE_ENTETE, c.cle) : null;
              return (
                <th
                  class={`${classeAlignement(c.alignement)}${i === 1 ? ' deuxieme' : ''}${aligne?.class ? ` ${aligne.class}` : ''}`}
                  scope="col"
                  style={aligne?.style}
                  title={p.telephone ? undefined : (aligne?.title ?? 'Cliquer pour trier (double-clic pour aligner)')}
                  aria-sort={p.tri?.colonne === c.cle ? (p.tri.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  onDblClick={aligne?.onDblClick}
                >
                  <button
                    type="button"
                    class="korval-entete-tri"
                    // While aligning, a click chooses the column instead of sorting.
                    onClick={(e) => (aligne?.onClick ? aligne.onClick(e) : p.onTrier(c.cle))}
                  >
                    {c.entete}
                    {/* The marker wraps as a whole: "[Z-A]" never splits at its hyphen. */}
                    {marqueTri(c.cle) && (
                      <>
                        {' '}
                        <span class="korval-marque-tri">{marqueTri(c.cle).trim()}</span>
                      </>
                    )}
                  </button>
                </th>
              );
            })}
            <th class="actions" scope="col">
              {p.telephone ? <span class="korval-visuellement-cache">Actions</span> : 'Actions'}
            </th>
          </tr>
        </thead>
        <tbody>
          {debut > 0 && (
            <tr class="korval-espaceur" aria-hidden="true">
              <td colSpan={nbColonnes} style={{ height: `${debut * hauteurLigne}px` }} />
            </tr>
          )}
          {visibles.map((fiche, i) => (
            <LigneFiche key={cles[i]} fiche={fiche} colonnes={colonnes} liste={p} />
          ))}
          {fin < n && (
            <tr class="korval-espaceur" aria-hidden="true">
              <td colSpan={nbColonnes} style={{ height: `${(n - fin) * hauteurLigne}px` }} />
            </tr>
          )}
        </tbody>
        {p.telephone && n > 0 && n === p.fiches.length && montants.length > 0 && (
          <tfoot>
            <tr class="korval-total">
              <td class="selection" />
              {colonnes.map((c, i) => (
                <td class={classeAlignement(c.alignement)}>
                  {i === 0
                    ? `Total (${n})`
                    : montants.some((m) => m.cle === c.cle)
                      ? formaterMontant(sommeColonne(p.fiches, c.cle), p.devise)
                      : ''}
                </td>
              ))}
              <td class="actions" />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
