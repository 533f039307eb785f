// Records held in memory in the order IndexedDB reads a table: by primary key, compared as
// strings by code unit, which is also JavaScript's `<` on strings.
import type { Fiche } from '../model/types';

/** Position of `id` in records sorted that way: where it is, or where it would go. */
export function rangDeCle(liste: readonly Fiche[], id: string): number {
  let bas = 0;
  let haut = liste.length;
  while (bas < haut) {
    const milieu = (bas + haut) >>> 1;
    if (String(liste[milieu]!.id) < id) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}
