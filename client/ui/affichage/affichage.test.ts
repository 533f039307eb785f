import { beforeEach, describe, expect, it } from 'vitest';
import { installerPageFactice, type RacineFactice, type StockageMemoire } from '../testing/pageFactice';
import { pasAjustement, choisirAjustement } from './ajustementTitre';
import { clavierOuvert, estAffichageTelephone } from './classes';
import {
  appliquerAffichageFormulaire,
  CLE_AFFICHAGE,
  CLE_AFFICHAGE_TELEPHONE,
  lireAffichageFormulaire,
  preferencesParDefaut,
} from './preferences';
import { appliquerTheme, lireTheme } from './theme';

let stockage: StockageMemoire;
let racine: RacineFactice;
beforeEach(() => {
  ({ stockage, racine } = installerPageFactice());
});

const json = (h: unknown, e: unknown, perso?: boolean) =>
  JSON.stringify({
    hauteurChampPx: h,
    espacementLibellePx: e,
    ...(perso === undefined ? {} : { personnaliseParUtilisateur: perso }),
  });

describe('thème', () => {
  it.each([
    [null, 'clair'],
    ['sombre', 'sombre'],
    ['clair', 'clair'],
    ['', 'clair'],
    ['SOMBRE', 'clair'],
    ['n’importe quoi', 'clair'],
  ])('"korval-theme" = %j se lit %s', (stocke, attendu) => {
    if (stocke !== null) stockage.setItem('korval-theme', stocke);
    expect(lireTheme()).toBe(attendu);
  });

  it('la copie du compte prime quand elle est valable', () => {
    stockage.setItem('korval-theme', 'clair');
    stockage.setItem('korval-theme-c1', 'sombre');
    stockage.setItem('korval-theme-c2', 'abîmé');
    expect(lireTheme('c1')).toBe('sombre');
    expect(lireTheme('c2')).toBe('clair');
  });

  it('appliquer pose l’attribut, la clé du poste et la copie du compte', () => {
    appliquerTheme('sombre', 'c1');
    expect(racine.attributs.get('data-theme')).toBe('sombre');
    expect(stockage.getItem('korval-theme')).toBe('sombre');
    expect(stockage.getItem('korval-theme-c1')).toBe('sombre');
  });

  it('le thème choisi passe au compte suivant sur le même appareil', () => {
    appliquerTheme('sombre', 'c1');
    appliquerTheme(lireTheme(), 'c2');
    expect(lireTheme('c2')).toBe('sombre');
  });

  it('un stockage qui refuse tout donne « clair » sans erreur', () => {
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('interdit');
      },
    });
    expect(lireTheme()).toBe('clair');
    expect(() => appliquerTheme('clair')).not.toThrow();
  });
});

describe('préférences d’affichage des formulaires', () => {
  it.each<[string, boolean, string | null, number, number]>([
    ['rien, ordinateur', false, null, 44, 8],
    ['rien, téléphone', true, null, 40, 2],
    ['{60, 1} bornés', false, json(60, 1), 56, 2],
    ['{60, 1} bornés au téléphone', true, json(60, 1), 56, 2],
    ['zéro et texte → défauts', false, json(0, 'x'), 44, 8],
    ['manquants → défauts', true, '{}', 40, 2],
    ['JSON illisible', false, '{oups', 44, 8],
    ['44/8 sur ordinateur', false, json(44, 8), 44, 8],
    ['44/8 personnalisés au téléphone', true, json(44, 8, true), 44, 8],
    ['valeurs réelles arrondies', false, json(47.6, 9.2), 48, 9],
  ])('%s', (_, telephone, stocke, hauteur, espacement) => {
    if (stocke !== null) stockage.setItem(telephone ? CLE_AFFICHAGE_TELEPHONE : CLE_AFFICHAGE, stocke);
    expect(lireAffichageFormulaire(undefined, telephone)).toMatchObject({
      hauteurChampPx: hauteur,
      espacementLibellePx: espacement,
    });
  });

  it('au téléphone, 44/8 non personnalisés deviennent 40/2 et sont réécrits (clé et copie du compte)', () => {
    stockage.setItem(`${CLE_AFFICHAGE_TELEPHONE}-c1`, json(44, 8, false));
    expect(lireAffichageFormulaire('c1', true)).toMatchObject({ hauteurChampPx: 40, espacementLibellePx: 2 });
    const attendu =
      '{"hauteurChampPx":40,"espacementLibellePx":2,"personnaliseParUtilisateur":false,"versionSchema":2}';
    expect(stockage.getItem(CLE_AFFICHAGE_TELEPHONE)).toBe(attendu);
    expect(stockage.getItem(`${CLE_AFFICHAGE_TELEPHONE}-c1`)).toBe(attendu);
  });

  it('la copie du compte prime sur la clé de la classe', () => {
    stockage.setItem(CLE_AFFICHAGE, json(50, 10));
    stockage.setItem(`${CLE_AFFICHAGE}-c1`, json(52, 12));
    expect(lireAffichageFormulaire('c1', false)).toMatchObject({ hauteurChampPx: 52, espacementLibellePx: 12 });
    expect(lireAffichageFormulaire('c2', false)).toMatchObject({ hauteurChampPx: 50, espacementLibellePx: 10 });
  });

  it('appliquer borne, pose les propriétés de la racine et écrit dans l’ordre des membres', () => {
    appliquerAffichageFormulaire({ hauteurChampPx: 80, espacementLibellePx: 0.4 }, 'c1', false);
    expect(racine.proprietes.get('--korval-field-height')).toBe('56px');
    expect(racine.proprietes.get('--korval-label-gap')).toBe('2px');
    const attendu =
      '{"hauteurChampPx":56,"espacementLibellePx":2,"personnaliseParUtilisateur":false,"versionSchema":2}';
    expect(stockage.getItem(CLE_AFFICHAGE)).toBe(attendu);
    expect(stockage.getItem(`${CLE_AFFICHAGE}-c1`)).toBe(attendu);
  });

  it('appliquer garde le drapeau « personnalisé » déjà stocké, sauf valeur donnée', () => {
    stockage.setItem(CLE_AFFICHAGE_TELEPHONE, json(48, 6, true));
    expect(
      appliquerAffichageFormulaire({ hauteurChampPx: 46, espacementLibellePx: 4 }, undefined, true)
        .personnaliseParUtilisateur,
    ).toBe(true);
    expect(
      appliquerAffichageFormulaire(
        { hauteurChampPx: 46, espacementLibellePx: 4, personnaliseParUtilisateur: false },
        undefined,
        true,
      ).personnaliseParUtilisateur,
    ).toBe(false);
  });

  it('les défauts dépendent de la classe', () => {
    expect(preferencesParDefaut(true)).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(preferencesParDefaut(false)).toEqual({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });
});

describe('classes d’affichage', () => {
  it.each([
    [375, 812, false, true],
    [639, 900, false, true],
    [640, 900, false, false],
    [800, 400, true, true],
    [920, 500, true, true],
    [921, 500, true, false],
    [800, 501, true, false],
    [800, 400, false, false],
    [1366, 900, false, false],
  ])('%i × %i, pointeur grossier %s → téléphone %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(estAffichageTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });

  it.each([
    ['viewport réduit', 375, 500, 812, null, true],
    ['viewport à 78 %', 375, 634, 812, null, false],
    ['champ texte', 375, 812, 812, { balise: 'INPUT', type: 'text' }, true],
    ['case à cocher', 375, 812, 812, { balise: 'INPUT', type: 'checkbox' }, false],
    ['curseur', 375, 812, 812, { balise: 'INPUT', type: 'range' }, false],
    ['fichier', 375, 812, 812, { balise: 'INPUT', type: 'file' }, false],
    ['zone de texte', 375, 812, 812, { balise: 'TEXTAREA' }, true],
    ['liste', 375, 812, 812, { balise: 'SELECT' }, true],
    ['bouton', 375, 812, 812, { balise: 'BUTTON' }, false],
    ['jamais dès 640 px', 640, 300, 812, { balise: 'INPUT', type: 'text' }, false],
  ])('clavier : %s', (_, largeur, hauteurVisible, hauteurFenetre, focus, attendu) => {
    expect(clavierOuvert({ largeur, hauteurVisible, hauteurFenetre, focus })).toBe(attendu);
  });
});

describe('ajustement du titre', () => {
  const pas = pasAjustement();

  it('réduit la police, puis l’espacement, puis encore la police', () => {
    expect(pas[0]).toEqual({ taillePx: 16.5, espacementEm: 0 });
    expect(pas[1]).toEqual({ taillePx: 16.1, espacementEm: 0 });
    const finPolice = pas.findIndex((p) => p.taillePx === 11.2);
    expect(pas.slice(0, finPolice + 1).every((p) => p.espacementEm === 0)).toBe(true);
    expect(pas[finPolice + 1]).toEqual({ taillePx: 11.2, espacementEm: -0.005 });
    const finEspacement = pas.findIndex((p) => p.espacementEm === -0.04);
    expect(pas[finEspacement + 1]).toEqual({ taillePx: 10.9, espacementEm: -0.04 });
    expect(pas[pas.length - 1]).toEqual({ taillePx: 10, espacementEm: -0.04 });
    expect(pas.length).toBeLessThanOrEqual(61);
  });

  it('s’arrête au premier réglage qui tient, sinon garde le dernier', () => {
    expect(choisirAjustement(() => true)).toEqual({ taillePx: 16.5, espacementEm: 0 });
    expect(choisirAjustement((p) => p.taillePx <= 14)).toEqual({ taillePx: 13.7, espacementEm: 0 });
    expect(choisirAjustement((p) => p.espacementEm <= -0.02)).toEqual({ taillePx: 11.2, espacementEm: -0.02 });
    expect(choisirAjustement(() => false)).toEqual({ taillePx: 10, espacementEm: -0.04 });
  });
});
