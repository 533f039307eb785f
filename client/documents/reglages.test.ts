// Orientation memory and alignment settings: defaults, cleaning of damaged values, the
// resolution order cell → column → default, and the toolbar's writes.
import { describe, expect, it } from 'vitest';
import type { Stockage } from '../platform/stockage';
import {
  CLE_ALIGNEMENTS,
  alignementParDefaut,
  appliquerChoixAlignement,
  enregistrerAlignements,
  lireAlignements,
  nombrePersonnalisations,
  reglagesParDefaut,
  reinitialiserAlignements,
  resoudreAlignement,
} from './alignement';
import {
  CLE_ORIENTATIONS,
  geometrieA4,
  libelleOrientation,
  lireOrientations,
  memoriserOrientation,
  orientationFicheVierge,
  retablirOrientations,
} from './orientation';

function memoire(initial: Record<string, string> = {}): Stockage & { m: Map<string, string> } {
  const m = new Map(Object.entries(initial));
  return { m, lire: (k) => m.get(k) ?? null, ecrire: (k, v) => void m.set(k, v), supprimer: (k) => void m.delete(k) };
}

const cassé: Stockage = {
  lire: () => {
    throw new Error('x');
  },
  ecrire: () => {
    throw new Error('x');
  },
  supprimer: () => {
    throw new Error('x');
  },
};

describe('mémoire des orientations', () => {
  it.each([
    ['absente', null, { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }],
    ['illisible', '{oups', { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }],
    ['pas un objet', '"landscape"', { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }],
    [
      'avec une majuscule',
      '{"fiche":"Landscape","liste":"portrait"}',
      { fiche: 'portrait', liste: 'portrait', vierge: 'landscape' },
    ],
  ])('valeur %s', (_, brut, attendu) => {
    expect(lireOrientations(memoire(brut === null ? {} : { [CLE_ORIENTATIONS]: brut }))).toEqual(attendu);
  });

  it('mémoriser réécrit l’objet entier, rétablir efface la clé ; un stockage qui échoue ne lève rien', () => {
    const s = memoire();
    expect(memoriserOrientation('vierge', 'portrait', s)).toEqual({
      fiche: 'portrait',
      liste: 'landscape',
      vierge: 'portrait',
    });
    expect(JSON.parse(s.m.get(CLE_ORIENTATIONS)!)).toEqual({
      fiche: 'portrait',
      liste: 'landscape',
      vierge: 'portrait',
    });
    expect(retablirOrientations(s).vierge).toBe('landscape');
    expect(s.m.has(CLE_ORIENTATIONS)).toBe(false);
    expect(memoriserOrientation('fiche', 'landscape', cassé).fiche).toBe('landscape');
    expect(lireOrientations(cassé).fiche).toBe('portrait');
  });

  it('la fiche vierge suit la liste changée dans l’écran, sinon la mémoire « vierge »', () => {
    const s = memoire({ [CLE_ORIENTATIONS]: '{"vierge":"portrait"}' });
    expect(orientationFicheVierge(true, 'landscape', s)).toBe('landscape');
    expect(orientationFicheVierge(false, 'landscape', s)).toBe('portrait');
  });

  it('géométrie et libellés', () => {
    expect(geometrieA4('landscape')).toMatchObject({
      largeurUtilePt: 786,
      maxColonnes: 9,
      maxChampsVierge: 8,
      margeCssMm: 10,
    });
    expect(geometrieA4('Landscape')).toMatchObject({ largeurUtilePt: 539, maxColonnes: 6, taillePolicePt: 9 });
    expect(libelleOrientation('landscape')).toBe('Paysage (A4 horizontal)');
    expect(libelleOrientation('x')).toBe('Portrait (A4 vertical)');
  });
});

describe('alignement', () => {
  it.each([
    ['prix_unitaire', 'texte', 'right'],
    ['reference_rdv', 'texte', 'center'],
    ['montant_total', 'montant', 'right'],
    ['quantite_stock', 'entier', 'right'],
    ['valeur_stock', 'calcule', 'right'],
    ['date_rdv', 'date', 'center'],
    ['statut', 'statut', 'center'],
    ['id', 'texte', 'center'],
    ['id-externe', 'texte', 'center'],
    ['idee', 'texte', 'left'],
    ['  Numero_dossier', 'TEXTE', 'center'],
    ['etat_civil', 'texte', 'center'],
    ['nom_complet', 'texte', 'left'],
    ['antecedents', 'textarea', 'left'],
  ])('%s (%s) → %s', (cle, type, attendu) => expect(alignementParDefaut(cle, type)).toBe(attendu));

  it('colonne à droite et une cellule à gauche : la cellule à gauche, l’en-tête et les autres à droite', () => {
    let r = appliquerChoixAlignement(
      reglagesParDefaut(),
      { ligneId: 'a', cle: 'nom_complet' },
      'colonne',
      'h',
      'right',
    )!;
    r = appliquerChoixAlignement(r, { ligneId: 'a', cle: 'nom_complet' }, 'cellule', 'h', 'left')!;
    expect(resoudreAlignement(r, 'a', 'nom_complet', 'texte')).toEqual({ h: 'left', v: 'middle', pad: 'normal' });
    expect(resoudreAlignement(r, 'b', 'nom_complet', 'texte').h).toBe('right');
    expect(resoudreAlignement(r, '__header__', 'nom_complet', 'texte').h).toBe('right');
  });

  it('un en-tête centré en portée Cellule ne change que l’en-tête', () => {
    const r = appliquerChoixAlignement(
      reglagesParDefaut(),
      { ligneId: '__header__', cle: 'nom_complet' },
      'cellule',
      'h',
      'center',
    )!;
    expect(resoudreAlignement(r, '__header__', 'nom_complet', 'texte').h).toBe('center');
    expect(resoudreAlignement(r, 'a', 'nom_complet', 'texte').h).toBe('left');
  });

  it('« Compact » sans cible change la densité et le compteur ; « Normal » le ramène ; H et V sans cible sont inactifs', () => {
    const base = reglagesParDefaut();
    const compact = appliquerChoixAlignement(base, null, 'cellule', 'pad', 'compact')!;
    expect(nombrePersonnalisations(compact)).toBe(1);
    expect(nombrePersonnalisations(appliquerChoixAlignement(compact, null, 'cellule', 'pad', 'normal')!)).toBe(0);
    expect(appliquerChoixAlignement(base, null, 'colonne', 'h', 'left')).toBeNull();
    expect(appliquerChoixAlignement(base, null, 'colonne', 'v', 'top')).toBeNull();
  });

  it('nettoyage à la lecture et à l’écriture ; les entrées de fiches supprimées restent et comptent', () => {
    const s = memoire({
      [CLE_ALIGNEMENTS]: JSON.stringify({
        module1: {
          densiteGlobale: 'énorme',
          colonnes: { statut: { h: 'justify', v: 'top', pad: 'x' }, nom: { h: 'gauche' } },
          cellules: { 'supprimee::nom': { pad: 'confort' }, 'b::nom': 'texte' },
        },
        module2: 'rien',
      }),
    });
    expect(lireAlignements('module1', s)).toEqual({
      densiteGlobale: 'normal',
      colonnes: { statut: { v: 'top' } },
      cellules: { 'supprimee::nom': { pad: 'confort' } },
    });
    expect(nombrePersonnalisations(lireAlignements('module1', s))).toBe(2);
    expect(lireAlignements('module2', s)).toEqual(reglagesParDefaut());
    expect(enregistrerAlignements('module3', { densiteGlobale: 'confort', colonnes: [], cellules: null }, s)).toEqual({
      densiteGlobale: 'confort',
      colonnes: {},
      cellules: {},
    });
    expect(Object.keys(JSON.parse(s.m.get(CLE_ALIGNEMENTS)!))).toEqual(['module1', 'module2', 'module3']);
    expect(reinitialiserAlignements('module1', s)).toEqual(reglagesParDefaut());
    expect(lireAlignements('module1', memoire({ [CLE_ALIGNEMENTS]: '[1,2]' }))).toEqual(reglagesParDefaut());
    expect(lireAlignements('module1', cassé)).toEqual(reglagesParDefaut());
  });
});
