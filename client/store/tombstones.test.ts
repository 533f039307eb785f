import { describe, expect, it } from 'vitest';
import { commeListeTombstones, fusionnerListeTombstones, retirerTombstone } from './tombstones';
import type { Tombstone } from './types';

const t = (table: string, id: string, deleted_at = 'd'): Tombstone => ({ table, id, deleted_at, deleted_by: 'u' });

describe('liste des tombstones', () => {
  it.each([
    ['ajout en fin', [t('a', '1')], [t('a', '2')], ['a|1|d', 'a|2|d']],
    ['remplacement sur place', [t('a', '1'), t('a', '2')], [t('a', '1', 'n')], ['a|1|n', 'a|2|d']],
    ['même id, autre table', [t('a', '1')], [t('b', '1')], ['a|1|d', 'b|1|d']],
    ['doublon dans le reçu : le dernier gagne', [], [t('a', '1'), t('a', '1', 'n')], ['a|1|n']],
    ['entrées non objets ignorées', [t('a', '1')], [null, 'x', 3, t('a', '2')], ['a|1|d', 'a|2|d']],
  ])('%s', (_cas, existante, recus, attendu) => {
    expect(fusionnerListeTombstones(existante, recus).map((x) => `${x.table}|${x.id}|${x.deleted_at}`)).toEqual(
      attendu,
    );
  });

  it('propriété : une entrée par couple, bornée, la valeur reçue en dernier gagne', () => {
    let graine = 12345;
    const hasard = (n: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % n;
    const cle = (x: Tombstone) => `${x.table}|${x.id}`;
    for (let essai = 0; essai < 50; essai++) {
      const max = 1 + hasard(20);
      let liste: Tombstone[] = [];
      for (let lot = 0; lot < 5; lot++) {
        const recus = Array.from({ length: hasard(15) }, () => t(`t${hasard(3)}`, `${hasard(12)}`, `${lot}`));
        const distinctes = new Set([...liste.map(cle), ...recus.map(cle)]).size;
        liste = fusionnerListeTombstones(liste, recus, max);
        const cles = liste.map(cle);
        expect(new Set(cles).size).toBe(cles.length);
        expect(cles.length).toBe(Math.min(max, distinctes));
        const recuesIci = new Set(recus.map(cle));
        for (const x of liste) if (recuesIci.has(cle(x))) expect(x.deleted_at).toBe(`${lot}`);
      }
    }
  });

  it('lecture d’une valeur stockée et retrait d’une entrée', () => {
    expect(commeListeTombstones({ table: 'a' })).toEqual([]);
    expect(commeListeTombstones([t('a', '1'), null])).toEqual([t('a', '1')]);
    expect(retirerTombstone([t('a', '1')], 'a', '2')).toBeNull();
    expect(retirerTombstone([t('a', '1'), t('a', '2')], 'a', '1')).toEqual([t('a', '2')]);
  });
});
