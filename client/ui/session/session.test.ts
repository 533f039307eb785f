import { beforeEach, describe, expect, it } from 'vitest';
import { installerPageFactice, type StockageMemoire } from '../testing/pageFactice';
import { BROUILLON_INITIAL, CLE_BROUILLON, ecrireBrouillon, fusionnerBrouillon, lireBrouillon } from './brouillon';
import { arrierePlanEcoule, DELAI_INACTIVITE_MS, inactiviteEcoulee } from './inactivite';
import { filtrerPin, statutPin } from './statutPin';

describe('code PIN', () => {
  it.each([
    ['12a45b6', '12456'],
    ['1234567', '123456'],
    [' 12 34 ', '1234'],
    ['abc', ''],
    ['٣٤٥', ''],
  ])('« %s » se saisit « %s »', (saisie, attendu) => {
    expect(filtrerPin(saisie)).toBe(attendu);
  });

  it.each([
    ['', false, 'Saisissez vos 6 chiffres'],
    ['1', false, '1 / 6 chiffres saisis'],
    ['12456', false, '5 / 6 chiffres saisis'],
    ['123456', false, 'PIN complet — prêt à déverrouiller'],
    ['123456', true, 'Vérification sécurisée…'],
  ])('statut de « %s » (vérification %s)', (pin, verification, attendu) => {
    expect(statutPin(pin, verification)).toBe(attendu);
  });
});

describe('verrouillage automatique', () => {
  const t0 = 1_000_000;
  it.each([
    [t0 + DELAI_INACTIVITE_MS - 1, false],
    [t0 + DELAI_INACTIVITE_MS, true],
    [t0 + 20 * 60_000, true],
  ])('inactivité jusqu’à %i', (maintenant, attendu) => {
    expect(inactiviteEcoulee(t0, maintenant)).toBe(attendu);
  });

  it.each([
    [null, t0 + 20 * 60_000, false],
    [t0, t0 + 10 * 60_000, false],
    [t0, t0 + 20 * 60_000, true],
  ])('arrière-plan depuis %s', (masque, maintenant, attendu) => {
    expect(arrierePlanEcoule(masque, maintenant)).toBe(attendu);
  });
});

describe('brouillon d’installation', () => {
  let stockage: StockageMemoire;
  beforeEach(() => {
    ({ stockage } = installerPageFactice());
  });

  it('sans brouillon : valeurs initiales', () => {
    expect(lireBrouillon()).toEqual(BROUILLON_INITIAL);
  });

  it('ne reprend que les champs du bon type', () => {
    const lu = fusionnerBrouillon(
      JSON.stringify({
        etape: '2',
        identifiant: 'Docteur',
        nomOrganisme: 42,
        paysCode: 'SN',
        villeSignature: null,
        pin: '123456',
      }),
    );
    expect(lu).toEqual({ ...BROUILLON_INITIAL, identifiant: 'Docteur', paysCode: 'SN' });
  });

  it.each([['{oups'], ['[1,2]'], ['null'], ['{"etape":7}']])('ignore %s', (texte) => {
    expect(fusionnerBrouillon(texte)).toEqual(BROUILLON_INITIAL);
  });

  it('écrit les sept champs et jamais de PIN', () => {
    ecrireBrouillon({ ...BROUILLON_INITIAL, etape: 2, nomOrganisme: 'Clinique', pin: '654321' } as never);
    const ecrit = JSON.parse(stockage.getItem(CLE_BROUILLON)!);
    expect(Object.keys(ecrit)).toEqual([
      'etape',
      'identifiant',
      'nomOrganisme',
      'paysCode',
      'villeSignature',
      'signataireNom',
      'signataireFonction',
    ]);
    expect(JSON.stringify(ecrit)).not.toContain('654321');
    expect(lireBrouillon()).toMatchObject({ etape: 2, nomOrganisme: 'Clinique' });
  });
});
