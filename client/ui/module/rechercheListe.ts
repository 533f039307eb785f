// The search of the module list: one search text per record (computed once per record, in
// idle time after the list opens), status filter then search, and the filterings already made
// per ordered list. Filtering keeps the list's order, so a keystroke never sorts again.
import type { Fiche } from '../../model/types';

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

/** The value as `normaliserRecherche` would have it, except ASCII upper case (the whole text
 *  is lowered at once). */
function normaliserValeur(v: unknown): string {
  if (v === undefined || v === null) return '';
  const texte = String(v);
  if (!NON_ASCII.test(texte)) return texte;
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

/** Every value of the record (system fields included) as text, joined by one space. Joined
 *  and lowered in one go, the text is one flat string: searching it copies nothing. */
export function texteRecherche(fiche: Fiche): string {
  const morceaux: string[] = [];
  for (const cle in fiche) morceaux.push(normaliserValeur(fiche[cle]));
  return morceaux.join(' ').toLowerCase().trim();
}

/** A loaded record with its search text. The text is computed at most once per record: in
 *  idle time after the list opens (preparerTextes), or at the first search that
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

/** Computes the missing search texts, pausing (`yield`) every few hundred records: run in
 *  short slices once the list is shown. A keystroke that comes first computes whatever is
 *  still missing itself. */
export function* preparerTextes(entrees: readonly EntreeListe[], pas = 250): Generator<void, void, void> {
  for (let i = 0; i < entrees.length; i++) {
    texteDeEntree(entrees[i]!);
    if (i % pas === pas - 1) yield;
  }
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
