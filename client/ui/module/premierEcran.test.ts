import { describe, expect, it } from 'vitest';
import { TABLE_PAIEMENTS } from '../../model/annexes';
import { moduleParId } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { creerVueTable } from '../../store';
import { listeOrdonnee } from './ordreEcran';
import { calculerPremierEcran, premieresFiches, TETE } from './premierEcran';
import { filtrerFiches } from './rechercheListe';
import type { Tri } from './triListe';

const pharmacie = moduleParId('module4');
const caisse = moduleParId('module5');

// Few distinct values, so that sort keys and change instants tie often; codes that collation
// and code-unit order disagree on (case, accents, punctuation); odd stored values.
const CODES = ['PRD-2026-0010', 'prd-2026-0002', 'PRD-2026-0001', 'Éther', 'ether', 'Fer', 'zinc', '', 'PRD 2026'];
const MODIFIES: unknown[] = [
  '2026-03-01T10:00:00.000Z',
  '2026-03-01T10:00:00.000Z',
  '2026-02-28T09:00:00.000Z',
  '2026-03-02T08:00:00.000Z',
  undefined,
  null,
  12,
];
const QUANTITES: unknown[] = [3, '3', 0, -0, '', 'x', 12.5, -4, null];
const DATES = ['01/03/2026', '28/02/2026', '2026-03-01', '', '31/12/2025'];
const STATUTS = ['Actif', 'Stock bas', 'Archivé'];

/** Records in primary-key order, as the store reads them. */
function table(n: number): Fiche[] {
  let graine = 7;
  const suivant = (max: number) => {
    graine = (graine * 1103515245 + 12345) % 2147483648;
    return graine % max;
  };
  const fiches: Fiche[] = [];
  for (let i = 0; i < n; i++) {
    fiches.push({
      id: `id-${String(i).padStart(5, '0')}`,
      code_produit: CODES[suivant(CODES.length)],
      designation: `Produit ${suivant(40)}`,
      quantite_stock: QUANTITES[suivant(QUANTITES.length)],
      date_peremption: DATES[suivant(DATES.length)],
      statut: STATUTS[suivant(STATUTS.length)],
      modifie_le: MODIFIES[suivant(MODIFIES.length)],
      numero_recu: CODES[suivant(CODES.length)],
      date_facture: DATES[suivant(DATES.length)],
      montant_total: QUANTITES[suivant(QUANTITES.length)],
    });
  }
  return fiches;
}

const fiches = table(3000);

describe('premières fiches', () => {
  it.each<[string, typeof pharmacie, Tri | null, string, number]>([
    ['tri par défaut de la pharmacie', pharmacie, pharmacie.triDefaut, 'TOUS', 200],
    ['code croissant', pharmacie, { colonne: 'code_produit', sens: 'asc' }, 'TOUS', 200],
    ['entier décroissant', pharmacie, { colonne: 'quantite_stock', sens: 'desc' }, 'TOUS', 200],
    ['entier croissant, un statut', pharmacie, { colonne: 'quantite_stock', sens: 'asc' }, 'Stock bas', 150],
    ['date décroissante', pharmacie, { colonne: 'date_peremption', sens: 'desc' }, 'TOUS', 200],
    ['sans tri : dernière modification en tête', pharmacie, null, 'TOUS', 200],
    ['sans tri, un statut', pharmacie, null, 'Archivé', 40],
    ['montant de la caisse', caisse, { colonne: 'montant_total', sens: 'desc' }, 'TOUS', 200],
    ['date de la caisse', caisse, { colonne: 'date_facture', sens: 'asc' }, 'TOUS', 200],
    ['tri par défaut de la caisse, une ligne', caisse, caisse.triDefaut, 'TOUS', 1],
    ['plus que la table', pharmacie, pharmacie.triDefaut, 'TOUS', 5000],
  ])('%s : les mêmes lignes, dans le même ordre, que la liste entière', (_nom, module, tri, filtre, k) => {
    const entiere = filtrerFiches(listeOrdonnee(module, creerVueTable(fiches), tri), filtre, '');
    const tete = premieresFiches(module, fiches, tri, filtre, k);
    expect(tete.map((f) => f.id)).toEqual(entiere.slice(0, k).map((f) => f.id));
  });

  it.each([
    ['table vide', [], 10],
    ['aucune ligne demandée', fiches, 0],
  ])('%s : rien', (_nom, liste, k) => {
    expect(premieresFiches(pharmacie, liste, pharmacie.triDefaut, 'TOUS', k)).toEqual([]);
  });

  it('ne change ni la table ni ses fiches', () => {
    const copie = structuredClone(fiches);
    premieresFiches(pharmacie, fiches, pharmacie.triDefaut, 'TOUS', 200);
    expect(fiches).toEqual(copie);
  });
});

describe('premier écran conservé par la base', () => {
  it('est la tête de la vue par défaut de la liste entière, avec son compte', () => {
    const exemples = fiches.map((f, i) => ({ ...f, est_exemple: i > 0 }));
    for (const [module, liste, tousExemples] of [
      [pharmacie, fiches, false],
      [caisse, exemples, false],
      [pharmacie, exemples.slice(1), true],
    ] as const) {
      const premier = calculerPremierEcran(module.table, liste)!;
      const entiere = listeOrdonnee(module, creerVueTable(liste), module.triDefaut);
      expect(premier.fiches.map((f) => f.id)).toEqual(entiere.slice(0, TETE).map((e) => e.fiche.id));
      expect(premier).toMatchObject({ total: liste.length, exemples: tousExemples });
    }
  });

  it.each([
    ['une petite liste, qui s’ouvre vite sans lui', pharmacie.table, fiches.slice(0, 2000)],
    ['une table sans écran de liste', TABLE_PAIEMENTS, fiches],
  ])('rien pour %s', (_nom, table, liste) => {
    expect(calculerPremierEcran(table, liste)).toBeNull();
  });
});
