// Sorting the module list: amounts and whole numbers by number, dates by year-month-day text,
// everything else by French collation, stable (equal keys keep the list's order). The order
// of one column is prepared once per list (`ordreCroissant`); both directions are read from it
// in one pass, so turning a column round never sorts again. The same work is written as short
// steps (`ordreCroissantEnEtapes`, a generator paused between steps); the list runs them to the
// end at once, since prepared ahead while someone typed they delayed keystrokes more than they
// saved on a first click.
import { champParCle } from '../../model/catalogue';
import { dateVersIso } from '../../model/dates';
import { versNombre } from '../../model/nombres';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../../model/types';
import { estColonneMontant } from '../../model/colonnes';

export type SensTri = 'asc' | 'desc';
export interface Tri {
  colonne: string;
  sens: SensTri;
}

const collation = new Intl.Collator('fr');

// Collation costs a call into the engine per comparison: on twenty thousand texts it is most of
// a sort. Most texts of a list are made of characters that each carry one primary weight (ASCII,
// and accented Latin letters, which weigh as their base letter), and for those the first level of
// the collation is the order of the sequences of weights. Each such text gets that sequence once,
// as a string ordered by code units; the collator itself decides between texts whose sequences are
// equal (accents and case) and for every text holding any other character. The weights are read
// from the collator at first use, so they hold for the engine's own collation data.
let poids: Uint8Array | undefined;

function tableDesPoids(): Uint8Array {
  const table = new Uint8Array(0x180);
  const base = new Intl.Collator('fr', { sensitivity: 'base' });
  const ascii: string[] = [];
  for (let c = 0x20; c < 0x7f; c++) {
    const caractere = String.fromCharCode(c);
    // A character the collation ignores has no weight of its own: texts holding it go to it.
    if (base.compare(caractere, '') !== 0) ascii.push(caractere);
  }
  ascii.sort(collation.compare);
  let rang = 1;
  ascii.forEach((c, i) => {
    if (i > 0 && base.compare(ascii[i - 1]!, c) !== 0) rang++;
    table[c.charCodeAt(0)] = rang;
  });
  // Accented letters and spaces that weigh as an ASCII character: found by halving the sorted
  // ASCII characters, whose equal weights sit side by side.
  for (let c = 0xa0; c < table.length; c++) {
    const caractere = String.fromCharCode(c);
    let bas = 0;
    let haut = ascii.length;
    while (bas < haut) {
      const milieu = (bas + haut) >>> 1;
      const comparaison = base.compare(caractere, ascii[milieu]!);
      if (comparaison === 0) {
        table[c] = table[ascii[milieu]!.charCodeAt(0)]!;
        break;
      }
      if (comparaison < 0) haut = milieu;
      else bas = milieu + 1;
    }
  }
  return table;
}

const tampon = new Uint16Array(256);

/** The text's sequence of first-level weights as a string, or undefined when a character of it
 *  is not known to carry exactly one weight (or the text is long). */
export function clePrimaire(texte: string): string | undefined {
  const table = (poids ??= tableDesPoids());
  const n = texte.length;
  if (n > tampon.length) return undefined;
  for (let i = 0; i < n; i++) {
    const c = texte.charCodeAt(i);
    const p = c < table.length ? table[c]! : 0;
    if (p === 0) return undefined;
    tampon[i] = 0x40 + p;
  }
  return String.fromCharCode.apply(null, tampon.subarray(0, n) as unknown as number[]);
}

export type Cle = number | string;

function cleDeTri(champ: DefinitionChamp | undefined, numerique: boolean, valeur: unknown): Cle {
  if (numerique) return versNombre(valeur);
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  if (champ?.type === 'date') return dateVersIso(texte);
  return texte;
}

type Nature = 'nombre' | 'brut' | 'texte';

function natureColonne(module: DefinitionModule, colonne: string) {
  const champ = champParCle(module, colonne);
  const numerique = !!champ && (estColonneMontant(champ) || champ.type === 'entier');
  const nature: Nature = numerique ? 'nombre' : champ?.type === 'date' ? 'brut' : 'texte';
  return { champ, numerique, nature };
}

/** A column's sort key of one record, and the ascending comparison of two keys: the order
 *  `ordreCroissant` prepares, for looking at a few records without preparing it. */
export function clesDeColonne(
  module: DefinitionModule,
  colonne: string,
): { cle: (f: Fiche) => Cle; comparer: (a: Cle, b: Cle) => number } {
  const { champ, numerique, nature } = natureColonne(module, colonne);
  return {
    cle: (f) => cleDeTri(champ, numerique, f[colonne]),
    comparer:
      nature === 'texte'
        ? (a, b) => collation.compare(a as string, b as string)
        : (a, b) => (a < b ? -1 : a > b ? 1 : 0),
  };
}

/** The text `ordonnerParModification` orders by. */
export const cleModification = (f: Fiche) =>
  typeof f.modifie_le === 'string' ? f.modifie_le : String(f.modifie_le ?? '');

const comparerTextes = (x: string, y: string, px: string | undefined, py: string | undefined) =>
  px !== undefined && py !== undefined && px !== py ? (px < py ? -1 : 1) : collation.compare(x, y);

/** A step of work prepared in steps: paused (`yield`) between steps, the result returned. */
export type EnEtapes<R> = Generator<void, R, void>;

/** Records (or keys) handled between two pauses of work prepared in steps. */
const PAS = 2048;

/** The result of work prepared in steps, done at once. */
export function jusquauBout<R>(etapes: EnEtapes<R>): R {
  let r = etapes.next();
  while (!r.done) r = etapes.next();
  return r.value;
}

interface Classement {
  ordre: number[];
  memes: (a: number, b: number) => boolean;
}

/**
 * Distinct texts in collation order. Those with a first-level key are ordered by the engine's
 * own string sort on the keys (no call back per comparison); the collator orders texts sharing
 * a key, and the few texts without one are merged in.
 */
function* ordonnerTextes(textes: readonly string[]): EnEtapes<Classement> {
  const primaires = new Array<string | undefined>(textes.length);
  for (let u = 0; u < textes.length; u++) {
    primaires[u] = clePrimaire(textes[u]!);
    if (u % PAS === PAS - 1) yield;
  }
  const parCle = new Map<string, number[]>();
  const sans: number[] = [];
  primaires.forEach((p, u) => {
    if (p === undefined) sans.push(u);
    else {
      const groupe = parCle.get(p);
      if (groupe) groupe.push(u);
      else parCle.set(p, [u]);
    }
  });
  yield;
  const comparer = (a: number, b: number) => comparerTextes(textes[a]!, textes[b]!, primaires[a], primaires[b]);
  const cles = [...parCle.keys()].sort();
  yield;
  const avec: number[] = [];
  let fait = 0;
  for (const p of cles) {
    const groupe = parCle.get(p)!;
    if (groupe.length > 1) groupe.sort(comparer);
    for (const u of groupe) avec.push(u);
    fait += groupe.length;
    if (fait >= PAS) {
      fait = 0;
      yield;
    }
  }
  sans.sort(comparer);
  const ordre: number[] = [];
  let i = 0;
  let j = 0;
  while (i < avec.length || j < sans.length) {
    if (j >= sans.length || (i < avec.length && comparer(avec[i]!, sans[j]!) <= 0)) ordre.push(avec[i++]!);
    else ordre.push(sans[j++]!);
  }
  return { ordre, memes: (a, b) => comparer(a, b) === 0 };
}

/** Distinct numbers or year-month-day texts in ascending order. */
function ordonnerValeurs(cles: readonly Cle[], numerique: boolean): Classement {
  const position = new Map<Cle, number>();
  cles.forEach((k, u) => position.set(k, u));
  const triees: Cle[] = numerique
    ? Array.from(Float64Array.from(cles as number[]).sort())
    : [...(cles as string[])].sort();
  return { ordre: triees.map((k) => position.get(k)!), memes: (a, b) => cles[a] === cles[b] };
}

/** One column's ascending order of a list: positions in the list, and for each a rank that
 *  equal keys share. */
export interface OrdreColonne {
  positions: Int32Array;
  rangs: Int32Array;
}

export function ordreCroissant<T>(
  module: DefinitionModule,
  liste: readonly T[],
  colonne: string,
  fiche: (e: T) => Fiche,
): OrdreColonne {
  return jusquauBout(ordreCroissantEnEtapes(module, liste, colonne, fiche));
}

/** `ordreCroissant` in steps of a few thousand records each. */
export function* ordreCroissantEnEtapes<T>(
  module: DefinitionModule,
  liste: readonly T[],
  colonne: string,
  fiche: (e: T) => Fiche,
): EnEtapes<OrdreColonne> {
  const { champ, numerique, nature } = natureColonne(module, colonne);
  const cles = new Array<Cle>(liste.length);
  for (let i = 0; i < liste.length; i++) {
    cles[i] = cleDeTri(champ, numerique, fiche(liste[i]!)[colonne]);
    if (i % PAS === PAS - 1) yield;
  }
  yield;
  return yield* ordreDesCles(cles, nature);
}

/** The ascending order of keys given per record: numbers, texts by code units, or texts by
 *  French collation. */
function* ordreDesCles(parFiche: readonly Cle[], nature: Nature): EnEtapes<OrdreColonne> {
  const n = parFiche.length;
  // Statuses, categories and dates repeat: each distinct key is ordered once, not each record.
  const distinctes = new Map<Cle, number>();
  const cles: Cle[] = [];
  const indexCle = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const k = parFiche[i]!;
    let u = distinctes.get(k);
    if (u === undefined) {
      u = cles.length;
      cles.push(k);
      distinctes.set(k, u);
    }
    indexCle[i] = u;
    if (i % PAS === PAS - 1) yield;
  }
  yield;
  const { ordre, memes } =
    nature === 'texte' ? yield* ordonnerTextes(cles as string[]) : ordonnerValeurs(cles, nature === 'nombre');
  yield;
  const rangDeCle = new Int32Array(cles.length);
  let rang = 0;
  ordre.forEach((u, i) => {
    if (i > 0 && !memes(ordre[i - 1]!, u)) rang++;
    rangDeCle[u] = rang;
  });
  // Records placed by rank, in list order within a rank: the sort is stable.
  const debuts = new Int32Array(rang + 2);
  for (let i = 0; i < n; i++) debuts[rangDeCle[indexCle[i]!]! + 1]!++;
  for (let r = 1; r < debuts.length; r++) debuts[r]! += debuts[r - 1]!;
  const positions = new Int32Array(n);
  const rangs = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const r = rangDeCle[indexCle[i]!]!;
    const p = debuts[r]!++;
    positions[p] = i;
    rangs[p] = r;
  }
  return { positions, rangs };
}

/** The list in a prepared order; descending turns the ranks round, not the records of one rank.
 *  With `combien`, only the first that many of it. */
export function appliquerOrdre<T>(
  liste: readonly T[],
  ordre: OrdreColonne,
  sens: SensTri,
  combien = ordre.positions.length,
): T[] {
  const { positions, rangs } = ordre;
  const n = Math.min(positions.length, Math.max(0, combien));
  const resultat = new Array<T>(n);
  if (sens === 'asc') {
    for (let p = 0; p < n; p++) resultat[p] = liste[positions[p]!]!;
    return resultat;
  }
  let sortie = 0;
  for (let fin = positions.length; fin > 0 && sortie < n;) {
    let debut = fin - 1;
    while (debut > 0 && rangs[debut - 1] === rangs[fin - 1]) debut--;
    for (let p = debut; p < fin && sortie < n; p++) resultat[sortie++] = liste[positions[p]!]!;
    fin = debut;
  }
  return resultat;
}

/** A sorted copy of the list (see the top of this file). */
export function trierListe<T>(module: DefinitionModule, liste: readonly T[], tri: Tri, fiche: (e: T) => Fiche): T[] {
  return appliquerOrdre(liste, ordreCroissant(module, liste, tri.colonne, fiche), tri.sens);
}

/** Newest change first (text comparison of `modifie_le`, ties in list order); sorts the given
 *  array in place. */
export function ordonnerParModification(fiches: Fiche[]): Fiche[] {
  const cles = fiches.map(cleModification);
  appliquerOrdre(fiches.slice(), jusquauBout(ordreDesCles(cles, 'brut')), 'desc').forEach((f, i) => (fiches[i] = f));
  return fiches;
}
