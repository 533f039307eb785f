import { describe, expect, it } from 'vitest';
import { plusLarge } from './largeurMax';

// A face where each character is 7 px wide, "AV" kerns 1.5 px tighter and "fi" is a ligature
// 4 px narrower, and "W" shapes 0.5 px wider than it measures alone.
const estimee = (t: string) => (/[^\x20-\x7e]/.test(t) ? undefined : t.length * 7);
const exacte = (t: string) =>
  t.length * 7 - 1.5 * (t.split('AV').length - 1) - 4 * (t.split('fi').length - 1) + 0.5 * (t.split('W').length - 1);

describe('le plus large de plusieurs textes', () => {
  it.each([
    ['aucun texte', []],
    ['un seul', ['Paracétamol']],
    ['un crénage rend le plus long plus étroit qu’un autre', ['AVAVAVAVAV', 'abcdefghi9', 'court']],
    ['une ligature', ['fifififi', 'abcdefg', 'x']],
    ['un texte s’élargit en se composant', ['WWWWWWWW', 'abcdefgh', 'WWWW']],
    ['des textes sans estimation', ['Ngoma Élodie', 'Dr Itoua', 'Grâce']],
    ['des doublons', ['PRD-2026-0001', 'PRD-2026-0001', '12 500 FCFA', '']],
  ])('%s : la largeur exacte du plus large', (_nom, textes) => {
    const attendue = Math.max(0, ...textes.map(exacte));
    expect(plusLarge(textes, exacte, estimee)).toBe(attendue);
  });

  it('ne mesure pas un texte que son estimation met loin derrière', () => {
    const mesures: string[] = [];
    const l = plusLarge(
      ['un texte assez long pour gagner', 'court', 'bref'],
      (t) => (mesures.push(t), exacte(t)),
      estimee,
    );
    expect(l).toBe(exacte('un texte assez long pour gagner'));
    expect(mesures).toEqual(['un texte assez long pour gagner']);
  });
});
