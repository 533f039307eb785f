// Keys of the rows of the records table. A record still in view keeps its row; a record
// coming into view takes the row of one that left, so that a sort or a search rewrites the
// texts of rows already in the page instead of removing them and building new ones, and a
// row scrolled out is the one reused for the row scrolled in. Freed rows are handed out in
// their former order, so that a list replaced whole keeps its rows where they stand.

/** The rows' keys of the records last shown: record id → key. */
export type Places = ReadonlyMap<string, number>;

/** One key per id, in order, all distinct; and the places to give the next call. */
export function placesDesLignes(ids: readonly string[], avant: Places): { cles: number[]; places: Places } {
  const gardees = new Set<number>();
  for (const id of ids) {
    const cle = avant.get(id);
    if (cle !== undefined) gardees.add(cle);
  }
  // Keys of the rows that left, in the order they stood.
  const libres = [...avant.values()].filter((cle) => !gardees.has(cle));
  let prochaine = avant.size === 0 ? 0 : Math.max(...avant.values()) + 1;
  let l = 0;
  const donnees = new Set<number>();
  const cles = ids.map((id) => {
    const cle = avant.get(id);
    // A repeated id (records without one all show as '') gets a row of its own.
    const choisie = cle !== undefined && !donnees.has(cle) ? cle : l < libres.length ? libres[l++]! : prochaine++;
    donnees.add(choisie);
    return choisie;
  });
  const places = new Map<string, number>();
  ids.forEach((id, i) => {
    if (!places.has(id)) places.set(id, cles[i]!);
  });
  return { cles, places };
}
