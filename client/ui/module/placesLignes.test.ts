import { describe, expect, it } from 'vitest';
import { placesDesLignes, type Places } from './placesLignes';

/** The keys of each window shown one after the other. */
function suite(fenetres: string[][]): number[][] {
  let places: Places = new Map();
  return fenetres.map((ids) => {
    const r = placesDesLignes(ids, places);
    places = r.places;
    return r.cles;
  });
}

describe('places des lignes', () => {
  it.each<[string, string[][], number[][]]>([
    ['première fenêtre : une ligne par fiche', [['a', 'b', 'c']], [[0, 1, 2]]],
    [
      'liste remplacée entière (tri) : les mêmes lignes, dans le même ordre',
      [
        ['a', 'b', 'c'],
        ['x', 'y', 'z'],
      ],
      [
        [0, 1, 2],
        [0, 1, 2],
      ],
    ],
    [
      'défilement d’une ligne : la ligne sortie sert à la ligne entrée, les autres restent',
      [
        ['a', 'b', 'c'],
        ['b', 'c', 'd'],
      ],
      [
        [0, 1, 2],
        [1, 2, 0],
      ],
    ],
    [
      'recherche : les fiches restées gardent leur ligne, même déplacées',
      [
        ['a', 'b', 'c', 'd'],
        ['c', 'x', 'a'],
      ],
      [
        [0, 1, 2, 3],
        [2, 1, 0],
      ],
    ],
    ['fenêtre qui grandit puis rapetisse', [['a'], ['a', 'b', 'c'], ['c']], [[0], [0, 1, 2], [2]]],
    [
      'identifiants répétés (fiches sans identifiant) : une ligne chacune',
      [
        ['', '', 'a'],
        ['', 'a', '', ''],
      ],
      [
        [0, 1, 2],
        [0, 2, 3, 4],
      ],
    ],
  ])('%s', (_nom, fenetres, attendues) => {
    const cles = suite(fenetres);
    expect(cles).toEqual(attendues);
    for (const c of cles) expect(new Set(c).size).toBe(c.length);
  });
});
