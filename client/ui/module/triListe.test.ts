import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../model/catalogue';
import { dateVersIso } from '../../model/dates';
import { versNombre } from '../../model/nombres';
import type { Fiche } from '../../model/types';
import { clePrimaire, ordonnerParModification, trierListe, type SensTri } from './triListe';

const collation = new Intl.Collator('fr');
const signe = (n: number) => Math.sign(n);

// Texts where a shortcut of the collation would go wrong: accents against case, punctuation,
// spaces (ordinary and no-break), digits, prefixes, ignorable and expanding characters.
const DELICATS = [
  '',
  ' ',
  '\u00a0',
  'a',
  'A',
  'à',
  'À',
  'ab',
  'a b',
  'a-b',
  'a_b',
  "a'b",
  'a’b',
  'æ',
  'ae',
  'œuf',
  'oeuf',
  'Œuvre',
  'ß',
  'ss',
  'e\u0301',
  'é',
  'É',
  'eau',
  'Éther',
  'ether',
  'Fer',
  'zinc',
  'PRD-2026-0001',
  'PRD-2026-0010',
  'PRD 2026',
  'prd-2026-0002',
  '10',
  '9',
  '1,5',
  '1.5',
  '(lot 12)',
  '[x]',
  '#1',
  'soft\u00adhyphen',
  'softhyphen',
  'ǅ',
  'Ça',
  'ca',
  'çà',
  'Paracétamol 500 mg (lot 12)',
  'Paracetamol 500 mg (lot 12)',
  'Gants d’examen (lot 3)',
  '½',
  '1/2',
];

/** The sort as it was written first: keys per record, French collation, index for ties. */
function reference(module: ReturnType<typeof moduleParId>, fiches: Fiche[], colonne: string, sens: SensTri) {
  const type = module.champs.find((c) => c.cle === colonne)?.type;
  const numerique = type === 'montant' || type === 'entier' || (type === 'calcule' && colonne.includes('valeur'));
  const cle = (v: unknown) =>
    numerique ? versNombre(v) : type === 'date' ? dateVersIso(v == null ? '' : String(v)) : v == null ? '' : String(v);
  const cles = fiches.map((e, i) => ({ e, i, k: cle(e[colonne]) }));
  const s = sens === 'desc' ? -1 : 1;
  cles.sort((a, b) => {
    let c: number;
    if (numerique) c = (a.k as number) - (b.k as number);
    else if (type === 'date') c = a.k < b.k ? -1 : a.k > b.k ? 1 : 0;
    else c = collation.compare(a.k as string, b.k as string);
    return c !== 0 ? c * s : a.i - b.i;
  });
  return cles.map((x) => x.e.id);
}

function hasard(graine: number) {
  let a = graine >>> 0;
  return (max: number) => {
    a = (Math.imul(a, 1664525) + 1013904223) >>> 0;
    return a % max;
  };
}

describe('tri préparé', () => {
  it('la clé de premier niveau ne contredit jamais la collation', () => {
    for (const a of DELICATS)
      for (const b of DELICATS) {
        const x = clePrimaire(a);
        const y = clePrimaire(b);
        if (x === undefined || y === undefined || x === y) continue;
        expect(signe(x < y ? -1 : 1), `${a} / ${b}`).toBe(signe(collation.compare(a, b)));
      }
  });

  const pharmacie = moduleParId('module4');
  const tirer = hasard(7);
  // Values repeat (ties keep the list's order) and mix the delicate texts with ordinary ones.
  const fiches: Fiche[] = Array.from({ length: 600 }, (_, i) => ({
    id: `f${i}`,
    designation: tirer(3) === 0 ? DELICATS[tirer(DELICATS.length)] : `${DELICATS[tirer(DELICATS.length)]} ${tirer(20)}`,
    quantite_stock: [0, -3, 12, '12', '', 'x', 4.5, null][tirer(8)],
    valeur_stock: tirer(5) * 1000,
    date_peremption: [`${10 + tirer(18)}/0${1 + tirer(9)}/202${tirer(9)}`, '', 'bientôt'][tirer(3)],
    statut: [undefined, 'Actif', 'Stock bas', 'Archivé'][tirer(4)],
  }));
  it.each(
    ['designation', 'quantite_stock', 'valeur_stock', 'date_peremption', 'statut'].flatMap((colonne) =>
      (['asc', 'desc'] as const).map((sens) => [colonne, sens] as const),
    ),
  )('%s %s : le même ordre que la comparaison fiche à fiche', (colonne, sens) => {
    const obtenu = trierListe(pharmacie, fiches, { colonne, sens }, (f) => f).map((f) => f.id);
    expect(obtenu).toEqual(reference(pharmacie, fiches, colonne, sens));
  });

  it('par dernière modification : la plus récente en tête, les égales dans l’ordre de la liste', () => {
    const dates = ['2026-01-02T00:00:00.000Z', '2025-12-31T23:59:59.999Z', '', '2026-01-02T00:00:00.001Z'];
    const liste: Fiche[] = fiches.map((f, i) => ({ id: f.id, modifie_le: i % 7 === 0 ? undefined : dates[tirer(4)] }));
    const attendu = liste
      .map((f, i) => ({ f, i, k: String(f.modifie_le ?? '') }))
      .sort((a, b) => (a.k < b.k ? 1 : a.k > b.k ? -1 : a.i - b.i))
      .map((x) => x.f.id);
    expect(ordonnerParModification([...liste]).map((f) => f.id)).toEqual(attendu);
  });
});
