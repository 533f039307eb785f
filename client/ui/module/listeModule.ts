// The list of the module screen as plain data: search text per record (computed once per
// record), stable sorts, status colours, compact phone columns, indicators and header text.
// The sort runs over the whole loaded list; filtering keeps its order, so a keystroke in the
// search only filters precomputed texts and never sorts again.
import { champParCle } from '../../model/catalogue';
import { estColonneMontant } from '../../model/colonnes';
import { dateVersIso } from '../../model/dates';
import { formaterMontant, formaterNombre, versNombre } from '../../model/nombres';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../../model/types';

export type SensTri = 'asc' | 'desc';
export interface Tri {
  colonne: string;
  sens: SensTri;
}

/** NFD, combining marks U+0300–U+036F removed, lower case, trimmed. */
export function normaliserRecherche(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim();
}

const NON_ASCII = /[\u0080-\uffff]/;
// Statuses, categories, dates and names repeat across thousands of records: decompose each
// distinct non-ASCII value once.
const valeursNormalisees = new Map<string, string>();

function normaliserValeur(texte: string): string {
  if (!NON_ASCII.test(texte)) return texte.toLowerCase();
  let n = valeursNormalisees.get(texte);
  if (n === undefined) {
    n = texte
      .normalize('NFD')
      .replace(/[\u0300-\u036f]/g, '')
      .toLowerCase();
    if (valeursNormalisees.size > 50000) valeursNormalisees.clear();
    valeursNormalisees.set(texte, n);
  }
  return n;
}

/** Every value of the record (system fields included) as text, joined by one space. */
export function texteRecherche(fiche: Fiche): string {
  let texte = '';
  let premier = true;
  for (const cle in fiche) {
    const v = fiche[cle];
    const morceau = v === undefined || v === null ? '' : normaliserValeur(String(v));
    texte = premier ? morceau : `${texte} ${morceau}`;
    premier = false;
  }
  return texte.trim();
}

/** A loaded record with its search text. The text is computed at most once per record: in
 *  idle time after the list opens (preparerTextesEnArrierePlan), or at the first search that
 *  needs it, so opening a large module never waits for it. */
export interface EntreeListe {
  fiche: Fiche;
  texte?: string;
}

export function texteDeEntree(e: EntreeListe): string {
  if (e.texte === undefined) e.texte = texteRecherche(e.fiche);
  return e.texte;
}

/** Entries of the records in their order. Texts already computed on `precedentes` (the entries
 *  of the previous read of the same table) are kept for the records that did not change:
 *  records are never modified in place, so the same object means the same content. */
export function preparerEntrees(fiches: readonly Fiche[], precedentes?: readonly EntreeListe[]): EntreeListe[] {
  const connus = new Map<Fiche, string>();
  for (const e of precedentes ?? []) if (e.texte !== undefined) connus.set(e.fiche, e.texte);
  return fiches.map((fiche) => ({ fiche, texte: connus.get(fiche) }));
}

/**
 * Computes the missing search texts in small slices between frames; returns the cancel.
 * A keystroke that arrives first computes whatever is still missing itself.
 */
export function preparerTextesEnArrierePlan(entrees: readonly EntreeListe[], tranche = 1000): () => void {
  let i = 0;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const suite = () => {
    const fin = Math.min(entrees.length, i + tranche);
    for (; i < fin; i++) texteDeEntree(entrees[i]!);
    if (i < entrees.length) minuterie = setTimeout(suite, 0);
  };
  minuterie = setTimeout(suite, 50);
  return () => clearTimeout(minuterie);
}

/** Newest change first (text comparison of `modifie_le`); sorts the given array in place. */
export function ordonnerParModification(fiches: Fiche[]): Fiche[] {
  const cle = (f: Fiche) => (typeof f.modifie_le === 'string' ? f.modifie_le : String(f.modifie_le ?? ''));
  return fiches.sort((a, b) => {
    const x = cle(a);
    const y = cle(b);
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

export function titreFiche(fiche: Fiche): string {
  for (const cle of ['nom_complet', 'designation', 'numero_dossier', 'code_produit', 'id']) {
    const v = fiche[cle];
    if (v !== undefined && v !== null && String(v) !== '') return String(v);
  }
  return '';
}

export { couleurStatut, type CouleurStatut } from '../composants/couleurStatut';

export function champStatut(module: DefinitionModule): DefinitionChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

const collation = new Intl.Collator('fr');

type Cle = number | string;

function cleDeTri(champ: DefinitionChamp | undefined, valeur: unknown): Cle {
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) return versNombre(valeur);
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  if (champ?.type === 'date') return dateVersIso(texte);
  return texte;
}

/**
 * A sorted copy, stable: amounts and whole numbers by number, dates by year-month-day text,
 * everything else by French collation. Keys are computed once per record, not per comparison.
 */
export function trierListe<T>(module: DefinitionModule, liste: readonly T[], tri: Tri, fiche: (e: T) => Fiche): T[] {
  const champ = champParCle(module, tri.colonne);
  const numerique = !!champ && (estColonneMontant(champ) || champ.type === 'entier');
  const date = champ?.type === 'date';
  const cles = liste.map((e, i) => ({ e, i, k: cleDeTri(champ, fiche(e)[tri.colonne]) }));
  const signe = tri.sens === 'desc' ? -1 : 1;
  cles.sort((a, b) => {
    let c: number;
    if (numerique) c = (a.k as number) - (b.k as number);
    else if (date) c = a.k < b.k ? -1 : a.k > b.k ? 1 : 0;
    else c = collation.compare(a.k as string, b.k as string);
    return c !== 0 ? c * signe : a.i - b.i;
  });
  return cles.map((x) => x.e);
}

/** Status filter then search; keeps the order of the given list. */
export function filtrerEntrees(entrees: readonly EntreeListe[], filtre: string, recherche: string): EntreeListe[] {
  const r = normaliserRecherche(recherche);
  const parStatut = filtre !== 'TOUS';
  if (!parStatut && !r) return entrees as EntreeListe[];
  const resultat: EntreeListe[] = [];
  for (const e of entrees) {
    if (parStatut && e.fiche.statut !== filtre) continue;
    if (r && !texteDeEntree(e).includes(r)) continue;
    resultat.push(e);
  }
  return resultat;
}

interface Filtrage {
  filtre: string;
  recherche: string;
  entrees: EntreeListe[];
  fiches: Fiche[];
}

const MAX_FILTRAGES_PAR_LISTE = 64;
// Per ordered list (a new list for each version of the table or sort): the filterings already
// made, so that a keystroke costs little at 20 000 records.
const filtrages = new WeakMap<readonly EntreeListe[], Filtrage[]>();

/**
 * The records of `filtrerEntrees`, remembered per list: the same search again (erasing back to
 * it) gives the same array, and a search that extends an earlier one (typing on) filters that
 * earlier, smaller result instead of the whole list, since a text holding the longer search
 * holds the shorter one too. Order is kept either way.
 */
export function filtrerFiches(entrees: readonly EntreeListe[], filtre: string, recherche: string): Fiche[] {
  const r = normaliserRecherche(recherche);
  let connus = filtrages.get(entrees);
  if (!connus) {
    connus = [];
    filtrages.set(entrees, connus);
  }
  const deja = connus.find((f) => f.filtre === filtre && f.recherche === r);
  if (deja) return deja.fiches;
  let base: readonly EntreeListe[] = entrees;
  for (const f of connus)
    if (f.filtre === filtre && r.includes(f.recherche) && f.entrees.length < base.length) base = f.entrees;
  const resultat = filtrerEntrees(base, filtre, r);
  if (connus.length >= MAX_FILTRAGES_PAR_LISTE) connus.splice(0, connus.length);
  const fiches = resultat.map((e) => e.fiche);
  connus.push({ filtre, recherche: r, entrees: resultat, fiches });
  return fiches;
}

export const estExemple = (f: Fiche) => f.est_exemple === true;

/** The examples rule: indicators ignore examples unless the list holds nothing else. */
export function fichesPourIndicateurs(fiches: readonly Fiche[]): readonly Fiche[] {
  const reelles = fiches.filter((f) => !estExemple(f));
  return reelles.length === 0 ? fiches : reelles;
}

export function calculerIndicateurs(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  devise: string,
): { libelle: string; valeur: string }[] {
  const base = fichesPourIndicateurs(fiches);
  return module.indicateurs.map((ind) => {
    const n = ind.formule(base);
    return { libelle: ind.libelle, valeur: ind.estMontant ? formaterMontant(n, devise) : formaterNombre(n) };
  });
}

/** "{n} éléments", " (exemples)" when only examples, " · Lecture seule" for readers. */
export function texteCompteur(fiches: readonly Fiche[], peutEcrire: boolean): string {
  const n = fiches.length;
  let texte = `${n} ${n <= 1 ? 'élément' : 'éléments'}`;
  if (n > 0 && fiches.every(estExemple)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}

export type Alignement = 'gauche' | 'centre' | 'droite';

export interface ColonneCompacte {
  cle: string;
  libelle: string;
  alignement: Alignement;
  montant: boolean;
}

/** Short label of a compact phone column. */
export function libelleCourtColonne(libelle: string): string {
  const base = libelle
    .replace(/\([^)]*\)/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  const l = base.toLowerCase();
  const regles: [boolean, string][] = [
    [l.startsWith('immatriculation'), 'Véhicule'],
    [l.startsWith('numéro') || l.startsWith('numero') || l.includes('n°'), 'Réf.'],
    [l.startsWith('catégorie') || l.startsWith('categorie'), 'Cat.'],
    [l.startsWith('conducteur'), 'Conducteur'],
    [l.startsWith('statut'), 'Statut'],
    [l.startsWith('date'), 'Date'],
    [l.startsWith('montant réellement versé'), 'Versé'],
    [l.startsWith('montant attendu'), 'Attendu'],
    [l.startsWith('reste à verser') || l.includes('arriér') || l.includes('arrier'), 'Arriéré'],
    [l.startsWith('solde'), 'Solde'],
    [l.startsWith('coût total') || l.startsWith('cout total'), 'Coût'],
    [l.startsWith('montant'), 'Montant'],
    [l.startsWith('prix'), 'Prix'],
  ];
  for (const [vrai, court] of regles) if (vrai) return court;
  if (base.length <= 13) return base;
  const premier = base.split(' ')[0] ?? '';
  if (premier.length >= 4 && premier.length <= 13) return premier;
  return base.slice(0, 12);
}

export function alignementColonne(champ: DefinitionChamp | undefined): Alignement {
  if (!champ) return 'gauche';
  if (estColonneMontant(champ) || champ.type === 'entier') return 'droite';
  if (champ.type === 'statut' || champ.type === 'date') return 'centre';
  return 'gauche';
}

/** The three columns of the phone list. */
export function colonnesCompactes(module: DefinitionModule): ColonneCompacte[] {
  const colonnes = module.colonnes;
  const type = (cle: string) => champParCle(module, cle);
  const premiere = colonnes[0]!;
  const s = colonnes.find((c) => type(c)?.type === 'statut');
  const m = colonnes.slice(1).find((c) => estColonneMontant(type(c)));
  const choisies = [premiere];
  const place = s ? 2 : 3;
  for (const c of colonnes) {
    if (choisies.length >= place) break;
    if (c === premiere || c === s || c === m) continue;
    choisies.push(c);
  }
  if (m && !choisies.includes(m)) {
    if (choisies.length < place) choisies.push(m);
    else choisies[choisies.length - 1] = m;
  }
  if (s && choisies.length < 3) choisies.push(s);
  return choisies.map((cle) => {
    const champ = type(cle);
    return {
      cle,
      libelle: libelleCourtColonne(champ?.libelle ?? cle),
      alignement: alignementColonne(champ),
      montant: estColonneMontant(champ),
    };
  });
}

/** Sum of a money column for the phone total row (non-numbers ignored, two decimals). */
export function sommeColonne(fiches: readonly Fiche[], cle: string): number {
  let total = 0;
  for (const f of fiches) {
    const n = typeof f[cle] === 'number' ? (f[cle] as number) : Number(f[cle]);
    if (f[cle] !== '' && f[cle] !== null && Number.isFinite(n)) total += n;
  }
  return Math.round(total * 100) / 100;
}

export { texteCellule } from '../../model/colonnes';
