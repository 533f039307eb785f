import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import {
  calculerIndicateurs,
  colonnesCompactes,
  couleurStatut,
  libelleCourtColonne,
  sommeColonne,
  texteCompteur,
  titreFiche,
} from './listeModule';
import { filtrerEntrees, filtrerFiches, normaliserRecherche, preparerEntrees, texteRecherche } from './rechercheListe';
import { ordonnerParModification, trierListe } from './triListe';

const pharmacie = moduleParId('module4');
const caisse = moduleParId('module5');

describe('recherche', () => {
  it.each<[string, Fiche]>([
    ['capitales accentuées', { nom: 'ÉLODIE Ngoma', ville: 'Pointe-Noire' }],
    ['lettres décomposées et ligatures', { a: 'Ce\u0301sar', b: 'Œuvre', c: 'straße' }],
    ['majuscules dont la minuscule est longue', { a: 'İbrahim', b: 'ΣΟΦΙΑ' }],
    ['valeurs vides, nombres, booléens', { a: null, b: undefined, c: 0, d: -12.5, e: true, f: '' }],
    ['espaces en bordure et insécables', { a: '  Début', b: 'fin\u00a0', c: ' ' }],
  ])('%s : le texte d’une fiche est celui de toutes ses valeurs jointes puis normalisées', (_nom, fiche) => {
    const jointes = Object.values(fiche)
      .map((v) => (v === undefined || v === null ? '' : String(v)))
      .join(' ');
    expect(texteRecherche(fiche)).toBe(normaliserRecherche(jointes));
  });

  it.each([
    ['  PARACÉTAMOL ', 'paracetamol'],
    ['Éèêë Ç', 'eeee c'],
    ['', ''],
  ])('normalise %j en %j', (entree, attendu) => expect(normaliserRecherche(entree)).toBe(attendu));

  const fiches: Fiche[] = [
    { id: 'aaaa-1111', designation: 'Paracétamol 500 mg (boîte 20)', statut: 'Actif', quantite_stock: 18 },
    { id: 'bbbb-2222', designation: 'Compresses stériles', statut: 'Archivé', date_peremption: '20/11/2026' },
    { id: 'cccc-3333', designation: null, statut: 'Actif' },
  ];
  const entrees = preparerEntrees(fiches);
  it.each([
    ['PARACETAMOL', 'TOUS', ['aaaa-1111']],
    ['bbbb', 'TOUS', ['bbbb-2222']],
    ['20/11', 'TOUS', ['bbbb-2222']],
    ['', 'Actif', ['aaaa-1111', 'cccc-3333']],
    ['steriles', 'Actif', []],
    ['null', 'TOUS', []],
    ['  ', 'TOUS', ['aaaa-1111', 'bbbb-2222', 'cccc-3333']],
  ])('recherche %j, filtre %j', (recherche, filtre, ids) => {
    expect(filtrerEntrees(entrees, filtre, recherche).map((e) => e.fiche.id)).toEqual(ids);
  });

  it('tapée puis effacée, filtre changé en route : les mêmes fiches que sans mémoire, le même tableau au retour', () => {
    const noms = ['Paracétamol 500', 'Paracétamol 1 g', 'Pansement', 'Parafine', 'Aspirine', 'Papaïne'];
    const liste = preparerEntrees(
      noms.map((designation, i) => ({ id: `f${i}`, designation, statut: i % 2 ? 'Actif' : 'Archivé' })),
    );
    const etapes: [string, string][] = [
      ['TOUS', 'p'],
      ['TOUS', 'pa'],
      ['TOUS', 'par'],
      ['TOUS', 'para'],
      ['TOUS', 'parac'],
      ['Actif', 'parac'],
      ['Actif', 'par'],
      ['TOUS', 'par'],
      ['TOUS', 'pa'],
      ['Actif', 'p'],
      ['TOUS', 'pan'],
      ['TOUS', 'a'],
      ['TOUS', ''],
      ['Archivé', 'ine'],
    ];
    const vus = new Map<string, Fiche[]>();
    for (const [filtre, recherche] of etapes) {
      const obtenu = filtrerFiches(liste, filtre, recherche);
      expect(obtenu, `${filtre} ${recherche}`).toEqual(filtrerEntrees(liste, filtre, recherche).map((e) => e.fiche));
      const cle = `${filtre}|${recherche}`;
      if (vus.has(cle)) expect(obtenu).toBe(vus.get(cle));
      vus.set(cle, obtenu);
    }
  });
});

describe('tris', () => {
  const ids = (l: Fiche[]) => l.map((f) => f.id);
  it.each([
    // money as number, empty counts as 0, ties keep their order
    [
      caisse,
      'montant_total',
      'asc',
      [
        { id: 'a', montant_total: 1000 },
        { id: 'b', montant_total: '' },
        { id: 'c', montant_total: 200 },
        { id: 'd', montant_total: 0 },
      ],
      ['b', 'd', 'c', 'a'],
    ],
    [
      caisse,
      'montant_total',
      'desc',
      [
        { id: 'a', montant_total: 1000 },
        { id: 'b', montant_total: '' },
        { id: 'c', montant_total: 200 },
        { id: 'd', montant_total: 0 },
      ],
      ['a', 'c', 'b', 'd'],
    ],
    // dates by year-month-day, not by their text
    [
      caisse,
      'date_facture',
      'asc',
      [
        { id: 'a', date_facture: '01/12/2025' },
        { id: 'b', date_facture: '31/01/2026' },
        { id: 'c', date_facture: '15/06/2024' },
      ],
      ['c', 'a', 'b'],
    ],
    // French collation: accents and case do not scatter the order
    [
      pharmacie,
      'designation',
      'asc',
      [
        { id: 'a', designation: 'zinc' },
        { id: 'b', designation: 'Éther' },
        { id: 'c', designation: 'eau' },
        { id: 'd', designation: 'Fer' },
      ],
      ['c', 'b', 'd', 'a'],
    ],
    [
      pharmacie,
      'quantite_stock',
      'asc',
      [
        { id: 'a', quantite_stock: 10 },
        { id: 'b', quantite_stock: 9 },
        { id: 'c', quantite_stock: 'x' },
      ],
      ['c', 'b', 'a'],
    ],
  ] as const)('%#: %s par %s %s', (module, colonne, sens, fiches, attendu) => {
    expect(ids(trierListe(module, fiches as unknown as Fiche[], { colonne, sens }, (f) => f))).toEqual(attendu);
  });

  it('ordonne les fiches par dernière modification, la plus récente en tête', () => {
    const l: Fiche[] = [
      { id: 'a', modifie_le: '2026-01-01T00:00:00.000Z' },
      { id: 'b', modifie_le: '2026-03-01T00:00:00.000Z' },
      { id: 'c' },
    ];
    expect(ids(ordonnerParModification(l))).toEqual(['b', 'a', 'c']);
  });
});

describe('couleurs de statut', () => {
  it.each([
    ['Actif', 'vert'],
    ['Terminée', 'vert'],
    ['Confirmé', 'vert'],
    ['Terminé', 'vert'],
    ['Payée', 'vert'],
    ['En suivi', 'orange'],
    ['En cours', 'orange'],
    ['En attente', 'orange'],
    ['Stock bas', 'orange'],
    ['Annulée', 'rouge'],
    ['Archivé', 'gris'],
    ['Contrôle prévu', 'bleu'],
    ['', 'bleu'],
  ])('%s → %s', (statut, couleur) => expect(couleurStatut(statut)).toBe(couleur));
});

describe('colonnes du téléphone', () => {
  it.each([
    [
      'module1',
      [
        ['numero_dossier', 'Réf.'],
        ['nom_complet', 'Nom et préno'],
        ['statut', 'Statut'],
      ],
    ],
    [
      'module2',
      [
        ['numero_consult', 'Réf.'],
        ['date_consult', 'Date'],
        ['statut', 'Statut'],
      ],
    ],
    [
      'module3',
      [
        ['reference_rdv', 'Référence'],
        ['date_rdv', 'Date'],
        ['statut', 'Statut'],
      ],
    ],
    [
      'module4',
      [
        ['code_produit', 'Code produit'],
        ['prix_unitaire', 'Prix'],
        ['statut', 'Statut'],
      ],
    ],
    [
      'module5',
      [
        ['numero_recu', 'Réf.'],
        ['montant_total', 'Montant'],
        ['statut', 'Statut'],
      ],
    ],
  ])('%s', (id, attendu) => {
    expect(colonnesCompactes(moduleParId(id)).map((c) => [c.cle, c.libelle])).toEqual(attendu);
  });

  it('aligne montants à droite, dates et statuts au centre', () => {
    expect(colonnesCompactes(caisse).map((c) => c.alignement)).toEqual(['gauche', 'droite', 'centre']);
    expect(colonnesCompactes(moduleParId('module2')).map((c) => c.alignement)).toEqual(['gauche', 'centre', 'centre']);
  });

  it.each([
    ['Immatriculation du véhicule', 'Véhicule'],
    ['Numéro de pièce', 'Réf.'],
    ['Catégorie (famille)', 'Cat.'],
    ['Montant réellement versé', 'Versé'],
    ['Montant attendu', 'Attendu'],
    ['Reste à verser', 'Arriéré'],
    ['Total des arriérés', 'Arriéré'],
    ['Solde du compte', 'Solde'],
    ['Coût total du séjour', 'Coût'],
    ['Montant encaissé', 'Montant'],
    ['Prix unitaire (FCFA)', 'Prix'],
    ['Conducteur principal', 'Conducteur'],
    ['Téléphone WhatsApp', 'Téléphone'],
    ['Acte ou soin facturé', 'Acte'],
    ['Le nom du bénéficiaire', 'Le nom du bé'],
  ])('libellé court de %j : %j', (libelle, court) => expect(libelleCourtColonne(libelle)).toBe(court));

  it('somme une colonne en ignorant ce qui n’est pas un nombre', () => {
    expect(sommeColonne([{ p: 12500 }, { p: '18500' }, { p: 'abc' }, { p: '' }, { p: 0.005 }], 'p')).toBe(31000.01);
  });
});

describe('indicateurs, en-tête et titre', () => {
  const ex = (statut: string, extra: Fiche = {}): Fiche => ({ statut, est_exemple: true, ...extra });
  it.each([
    [
      'seulement des exemples : ils comptent',
      [ex('Actif'), ex('En suivi'), ex('Archivé')],
      ['1', '3'],
      '3 éléments (exemples)',
    ],
    [
      'une fiche réelle : les exemples sortent',
      [ex('Actif'), ex('En suivi'), ex('Archivé'), { statut: 'Actif', est_exemple: false }],
      ['1', '1'],
      '4 éléments',
    ],
    ['liste vide', [], ['0', '0'], '0 élément'],
  ])('%s', (_nom, fiches, valeurs, entete) => {
    expect(calculerIndicateurs(moduleParId('module1'), fiches, 'FCFA').map((i) => i.valeur)).toEqual(valeurs);
    expect(texteCompteur(fiches, true)).toBe(entete);
  });

  it('écrit les indicateurs monétaires en texte monétaire et signale la lecture seule', () => {
    const fiches: Fiche[] = [{ statut: 'Payée', montant_total: 45000, reste_a_payer: 0 }];
    expect(calculerIndicateurs(caisse, fiches, 'CDF')[0]).toEqual({
      libelle: 'Total montant total',
      valeur: '45\u00a0000 CDF',
    });
    expect(texteCompteur(fiches, false)).toBe('1 élément · Lecture seule');
  });

  it.each([
    [{ nom_complet: 'Nadia', numero_dossier: 'DOS-1', id: 'x' }, 'Nadia'],
    [{ designation: 'Fer', code_produit: 'PRD', id: 'x' }, 'Fer'],
    [{ nom_complet: '', numero_dossier: 'DOS-1', id: 'x' }, 'DOS-1'],
    [{ numero_consult: 'CON-1', id: 'x-y' }, 'x-y'],
  ])('titre de %j', (fiche, titre) => expect(titreFiche(fiche)).toBe(titre));

  it('chaque module a au plus trois colonnes compactes', () => {
    for (const m of MODULES) expect(colonnesCompactes(m).length).toBeLessThanOrEqual(3);
  });
});

describe('textes de recherche d’une relecture', () => {
  it('garde ceux des fiches inchangées et recalcule ceux des fiches remplacées', () => {
    const a: Fiche = { id: 'a', designation: 'Aspirine' };
    const b: Fiche = { id: 'b', designation: 'Bétadine' };
    const avant = preparerEntrees([a, b]);
    expect(filtrerEntrees(avant, 'TOUS', 'betadine').map((e) => e.fiche)).toEqual([b]);
    const b2: Fiche = { ...b, designation: 'Bandes' };
    const apres = preparerEntrees([b2, a], avant);
    expect(apres.map((e) => e.texte)).toEqual([undefined, avant[0]!.texte]);
    expect(filtrerEntrees(apres, 'TOUS', 'betadine')).toEqual([]);
    expect(filtrerEntrees(apres, 'TOUS', 'bandes').map((e) => e.fiche)).toEqual([b2]);
  });
});
