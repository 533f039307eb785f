import { describe, expect, it } from 'vitest';
import { afficherNombreSaisie, formaterMontant, lireNombreSaisi, texteSaisieNombre, versNombre } from './nombres';

const nbsp = '\u00a0';
const nnbsp = '\u202f';

describe('texte monétaire', () => {
  it.each([
    [1234567.4, 'FCFA', `1${nbsp}234${nbsp}567 FCFA`],
    [0.5, 'FCFA', '1 FCFA'],
    [2.5, 'FCFA', '3 FCFA'],
    [-2.5, 'FCFA', '-2 FCFA'],
    [-0.4, 'FCFA', '0 FCFA'],
    [0.49999999999999994, 'FCFA', '0 FCFA'],
    [4503599627370497, 'FCFA', `4${nbsp}503${nbsp}599${nbsp}627${nbsp}370${nbsp}497 FCFA`],
    [-1500, 'CDF', `-1${nbsp}500 CDF`],
    ['abc', 'FCFA', '0 FCFA'],
    [undefined, 'FCFA', '0 FCFA'],
    ['', 'FCFA', '0 FCFA'],
    ['12500', 'FCFA', `12${nbsp}500 FCFA`],
    [999, '', '999 FCFA'],
    [1234.56, 'FCFA', `1${nbsp}235 FCFA`],
  ])('%j %j → %j', (valeur, devise, attendu) => {
    expect(formaterMontant(valeur, devise)).toBe(attendu);
  });
  it('sans devise donnée, FCFA', () => {
    expect(formaterMontant(100)).toBe('100 FCFA');
  });
});

describe('affichage dans un champ numérique', () => {
  it.each([
    ['', false, ''],
    [undefined, false, ''],
    [1234.56, false, `1${nnbsp}234`],
    [1234.56, true, '1234.56'],
    [-1234567, false, `-1${nnbsp}234${nnbsp}567`],
    ['12 500,7', false, `12${nnbsp}500`],
    ['abc', false, 'abc'],
    [0, false, '0'],
  ])('%j (focus %j) → %j', (valeur, focus, attendu) => {
    expect(afficherNombreSaisie(valeur, focus)).toBe(attendu);
  });
});

describe('saisie numérique', () => {
  it.each([
    ['12 500,75', 1250075],
    ['12\u00a0500', 12500],
    [`1${nnbsp}000`, 1000],
    ['-', ''],
    ['', ''],
    ['abc', ''],
    ['-.', ''],
    ['1-2', ''],
    ['-42', -42],
    ['4.5', 45],
    ['007', 7],
  ])('%j → %j', (texte, attendu) => {
    expect(lireNombreSaisi(texte)).toBe(attendu);
  });

  // What the focused input keeps showing: a minus typed first is not dropped.
  it.each([
    ['-', '-'],
    ['-3', '-3'],
    ['12 500,75', '1250075'],
    ['1a2', '12'],
    ['', ''],
  ])('affiché pendant la saisie : %j → %j', (texte, attendu) => {
    expect(texteSaisieNombre(texte)).toBe(attendu);
  });
});

describe('conversion en nombre', () => {
  it.each([
    [12, 12],
    ['12', 12],
    ['', 0],
    [' ', 0],
    [null, 0],
    [undefined, 0],
    ['x', 0],
    [Number.NaN, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])('%j → %j', (v, n) => {
    expect(versNombre(v)).toBe(n);
  });
});
