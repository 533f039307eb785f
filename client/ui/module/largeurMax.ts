// The widest of many texts, as exact as measuring each of them, measuring few: every text
// gets a cheap estimate (the sum of its characters' widths), and texts are measured widest
// estimate first until no estimate left could beat the widest measured. Shaping a text is the
// dear part of measuring it; a column of two hundred cells usually needs two or three.

/** The most a text's true width may stand above its estimate: kerning and ligatures mostly
 *  narrow a text, and this margin keeps the answer exact where they widen it. */
export const borneHaute = (estimee: number) => estimee * 1.1 + 2;

/**
 * The largest `exacte(t)` over `textes` (0 for none). `estimee(t)` is undefined where no
 * estimate holds (characters outside the estimate's table); those texts are measured.
 */
export function plusLarge(
  textes: readonly string[],
  exacte: (texte: string) => number,
  estimee: (texte: string) => number | undefined,
): number {
  const vus = new Set<string>();
  const candidats: { borne: number; texte: string }[] = [];
  let meilleure = 0;
  for (const texte of textes) {
    if (vus.has(texte)) continue;
    vus.add(texte);
    const e = estimee(texte);
    if (e === undefined) meilleure = Math.max(meilleure, exacte(texte));
    else candidats.push({ borne: borneHaute(e), texte });
  }
  candidats.sort((a, b) => b.borne - a.borne);
  for (const { borne, texte } of candidats) {
    if (borne <= meilleure) break;
    meilleure = Math.max(meilleure, exacte(texte));
  }
  return meilleure;
}
