import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { creerVueTable } from '../../store';
import { entreesDe, listeOrdonnee, preparerRecherche } from './ordreEcran';
import { filtrerFiches } from './rechercheListe';
import type { SensTri, Tri } from './triListe';

const pharmacie = moduleParId('module4');

// Many ties (few distinct values, equal change instants), accents against case, odd stored
// values: what a sort stopped and taken up again could get wrong.
const CODES = ['PRD-2026-0010', 'prd-2026-0002', 'Éther', 'ether', 'Fer', '', 'PRD 2026', 'Œuf'];
const DESIGNATIONS = ['Paracétamol 500 mg', 'paracetamol', 'Sérum', 'Serum', 'Gants d’examen', ''];
const QUANTITES: unknown[] = [3, '3', 0, '', 'x', 12.5, -4, null, undefined];
const MODIFIES: unknown[] = ['2026-03-01T10:00:00.000Z', '2026-02-28T09:00:00.000Z', undefined, 12];
const STATUTS = ['Actif', 'Stock bas', 'Archivé'];

function table(n: number): Fiche[] {
  let graine = 11;
  const choix = <T>(l: readonly T[]) => {
    graine = (graine * 1103515245 + 12345) % 2147483648;
    return l[graine % l.length]!;
  };
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${String(i).padStart(5, '0')}`,
    code_produit: choix(CODES),
    designation: choix(DESIGNATIONS),
    quantite_stock: choix(QUANTITES),
    prix_unitaire: choix(QUANTITES),
    valeur_stock: choix(QUANTITES),
    date_peremption: choix(['01/03/2026', '28/02/2026', '', '31/12/2025']),
    statut: choix(STATUTS),
    modifie_le: choix(MODIFIES),
  }));
}

// More records than one step takes, so that the work really stops and starts again.
const fiches = table(5000);
const colonnes = pharmacie.colonnes;
const tris: Tri[] = colonnes.flatMap((colonne) => (['asc', 'desc'] as SensTri[]).map((sens) => ({ colonne, sens })));
const ids = (l: readonly Fiche[]) => l.map((f) => f.id);
const idsEntrees = (l: readonly { fiche: Fiche }[]) => l.map((e) => e.fiche.id);

/** What the screen asks for at once on a view that nothing was prepared on. */
const attendu = (tri: Tri | null, recherche = '') =>
  ids(filtrerFiches(listeOrdonnee(pharmacie, creerVueTable(fiches), tri), 'TOUS', recherche));

describe('liste préparée en étapes', () => {
  it.each<[string, number, (vue: ReturnType<typeof creerVueTable>) => unknown]>([
    ['rien demandé en chemin', 0, () => undefined],
    ['un tri demandé avant la fin des textes', 3, (vue) => listeOrdonnee(pharmacie, vue, tris[3]!)],
    [
      'une recherche tapée avant la fin',
      2,
      (vue) => filtrerFiches(listeOrdonnee(pharmacie, vue, null), 'TOUS', 'para'),
    ],
  ])('%s : chaque ordre et chaque recherche comme calculés d’un coup', (_nom, apres, demande) => {
    const vue = creerVueTable(fiches);
    const etapes = preparerRecherche(vue);
    let pas = 0;
    let fini = false;
    while (!fini) {
      if (pas++ === apres) demande(vue);
      fini = !!etapes.next().done;
    }
    expect(pas).toBeGreaterThan(apres);
    expect(entreesDe(vue).every((e) => e.texte !== undefined)).toBe(true);
    for (const tri of tris)
      expect(idsEntrees(listeOrdonnee(pharmacie, vue, tri)), `${tri.colonne} ${tri.sens}`).toEqual(attendu(tri));
    for (const recherche of ['para', 'éther', 'x'])
      expect(ids(filtrerFiches(listeOrdonnee(pharmacie, vue, null), 'TOUS', recherche))).toEqual(
        attendu(null, recherche),
      );
  });
});
