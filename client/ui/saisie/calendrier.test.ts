import { describe, expect, it } from 'vitest';
import { anneesCalendrier, borneAnnee, grilleMois, partieDate } from './calendrier';

describe('grille du calendrier (semaine commençant le lundi)', () => {
  it.each([
    [2026, 6, 0, 30], // 1 June 2026 is a Monday
    [2026, 11, 6, 30], // 1 November 2026 is a Sunday
    [2026, 2, 6, 28],
    [2024, 2, 3, 29], // Thursday, leap year
    [2026, 1, 3, 31],
    [1920, 1, 3, 31],
  ])('%i-%i : %i cases vides, %i jours', (annee, mois, decalage, jours) => {
    expect(grilleMois(annee, mois)).toEqual({ decalage, jours });
  });

  it('propose 131 années de 1920 à 2050 et borne les sauts de dix ans', () => {
    const annees = anneesCalendrier();
    expect([annees.length, annees[0], annees.at(-1)]).toEqual([131, 1920, 2050]);
    expect([borneAnnee(1915), borneAnnee(2055), borneAnnee(1990)]).toEqual([1920, 2050, 1990]);
  });
});

describe('sélection de la partie de date sous le curseur', () => {
  it.each([
    [0, [0, 2]],
    [2, [0, 2]],
    [3, [3, 5]],
    [5, [3, 5]],
    [6, [6, 10]],
    [10, [6, 10]],
  ])('curseur %i → %j', (caret, partie) => expect(partieDate(caret)).toEqual(partie));
});
