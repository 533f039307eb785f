import { describe, expect, it } from 'vitest';
import {
  MSG_ANNEE,
  MSG_DATE_OBLIGATOIRE,
  MSG_FORMAT,
  MSG_JOUR,
  MSG_MOIS,
  dateDuJour,
  dateVersIso,
  isoVersDate,
  masquerDate,
  msgDateInexistante,
  verifierDateComplete,
  verifierDateSaisie,
  verifierDateSortie,
} from './dates';

describe('masque de saisie', () => {
  it.each([
    ['', ''],
    ['2', '2'],
    ['20', '20'],
    ['201', '20/1'],
    ['2011', '20/11'],
    ['20112', '20/11/2'],
    ['20112026', '20/11/2026'],
    ['2011202699', '20/11/2026'],
    ['20/11/2026', '20/11/2026'],
    ['20/112026', '20/11/2026'],
    ['ab12cd', '12'],
    ['2026-11-20', '20/11/2026'],
    ['  2026-11-20T10:00:00Z', '20/11/2026'],
    ['2026-1-20', '20/26/120'],
  ])('%j → %j', (brut, attendu) => {
    expect(masquerDate(brut)).toBe(attendu);
  });
});

describe('contrôle pendant la saisie', () => {
  it.each([
    ['', false, null],
    ['  ', true, MSG_DATE_OBLIGATOIRE],
    ['3', true, null],
    ['32', true, MSG_JOUR],
    ['00', true, MSG_JOUR],
    ['15/13', true, MSG_MOIS],
    ['15/00', true, MSG_MOIS],
    ['15/12/20', true, null],
    ['31/02/2026', true, msgDateInexistante('31/02/2026')],
    ['29/02/2024', true, null],
  ])('%j (obligatoire %j) → %j', (texte, obligatoire, erreur) => {
    const r = verifierDateSaisie(texte, obligatoire);
    expect(r.valide ? null : r.erreur).toBe(erreur);
  });
});

describe('contrôle complet', () => {
  it.each([
    ['20/11/2026', '2026-11-20'],
    ['29/02/2024', '2024-02-29'],
    ['29/02/2000', '2000-02-29'],
    ['01/01/2100', '2100-01-01'],
    [' 05/06/1900 ', '1900-06-05'],
  ])('%j est valide (%j)', (texte, iso) => {
    expect(verifierDateComplete(texte)).toEqual({ valide: true, iso });
  });

  it.each([
    ['2/11/2026', MSG_FORMAT],
    ['20-11-2026', MSG_FORMAT],
    ['', MSG_FORMAT],
    ['31/13/1800', MSG_MOIS],
    ['01/01/1899', MSG_ANNEE],
    ['01/01/2101', MSG_ANNEE],
    ['31/02/2026', msgDateInexistante('31/02/2026')],
    ['29/02/2026', msgDateInexistante('29/02/2026')],
    ['29/02/1900', msgDateInexistante('29/02/1900')],
    ['00/01/2026', msgDateInexistante('00/01/2026')],
    ['31/04/2026', msgDateInexistante('31/04/2026')],
  ])('%j → %j', (texte, erreur) => {
    expect(verifierDateComplete(texte)).toEqual({ valide: false, erreur });
  });

  it("à la sortie du champ, un champ vide ne se plaint que s'il est obligatoire", () => {
    expect(verifierDateSortie('', false)).toEqual({ valide: true });
    expect(verifierDateSortie(' ', true)).toEqual({ valide: false, erreur: MSG_DATE_OBLIGATOIRE });
    expect(verifierDateSortie('12/1', false)).toEqual({ valide: false, erreur: MSG_FORMAT });
  });
});

describe('conversions', () => {
  it('date du jour locale, complétée par des zéros', () => {
    expect(dateDuJour(new Date(2026, 0, 5, 23, 59))).toBe('05/01/2026');
  });
  it('ISO ↔ JJ/MM/AAAA', () => {
    expect(isoVersDate('2026-11-20T10:00:00Z')).toBe('20/11/2026');
    expect(isoVersDate('pas une date')).toBe('pas une date');
    expect(dateVersIso('20/11/2026')).toBe('2026-11-20');
    expect(dateVersIso('20/11')).toBe('20/11');
  });
});
