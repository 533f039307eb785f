// Pure pieces of the date input: the month grid of the pop-over (weeks start on Monday),
// the year range of its list, and the part of "JJ/MM/AAAA" selected by a double click.

export const ANNEE_MIN_CALENDRIER = 1920;
export const ANNEE_MAX_CALENDRIER = 2050;
export const DELAI_DOUBLE_TAPE_MS = 320;
export const MOIS_FR = [
  'Janvier',
  'Février',
  'Mars',
  'Avril',
  'Mai',
  'Juin',
  'Juillet',
  'Août',
  'Septembre',
  'Octobre',
  'Novembre',
  'Décembre',
] as const;
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

/** Empty cells before the 1st (Monday = 0) and the number of days of the month (1–12). */
export function grilleMois(annee: number, mois: number): { decalage: number; jours: number } {
  const decalage = (new Date(annee, mois - 1, 1).getDay() + 6) % 7;
  const jours = new Date(annee, mois, 0).getDate();
  return { decalage, jours };
}

export function borneAnnee(annee: number): number {
  return Math.min(ANNEE_MAX_CALENDRIER, Math.max(ANNEE_MIN_CALENDRIER, annee));
}

export function anneesCalendrier(): number[] {
  const liste: number[] = [];
  for (let a = ANNEE_MIN_CALENDRIER; a <= ANNEE_MAX_CALENDRIER; a++) liste.push(a);
  return liste;
}

/** Characters [début, fin) of the date part under the caret: day, month or year. */
export function partieDate(caret: number): [number, number] {
  if (caret <= 2) return [0, 2];
  if (caret <= 5) return [3, 5];
  return [6, 10];
}

export const deuxChiffres = (n: number) => String(n).padStart(2, '0');
