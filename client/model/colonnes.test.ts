import { describe, expect, it } from 'vitest';
import { formaterMontant } from './nombres';
import { estColonneMontant, texteCellule } from './colonnes';
import type { DefinitionChamp } from './types';

const champ = (cle: string, type: string) => ({ cle, type }) as DefinitionChamp;

describe('colonne de montant', () => {
  it.each([
    [champ('prix', 'montant'), true],
    [champ('total_ttc', 'calcule'), true],
    [champ('Reste_A_Payer', 'calcule'), true],
    [champ('Montant', 'calcule'), true],
    [champ('cout_unitaire', 'calcule'), true],
    [champ('age', 'calcule'), false],
    [champ('total', 'texte'), false],
    [undefined, false],
  ])('%o → %s', (c, attendu) => expect(estColonneMontant(c)).toBe(attendu));

  it.each([
    [champ('prix', 'montant'), undefined, formaterMontant(undefined, 'FCFA')],
    [champ('prix', 'montant'), 1500, formaterMontant(1500, 'FCFA')],
    [champ('nom', 'texte'), undefined, ''],
    [champ('nom', 'texte'), 'Awa', 'Awa'],
    [undefined, 12, '12'],
  ])('cellule %o de %o', (c, valeur, attendu) => expect(texteCellule(c, valeur, 'FCFA')).toBe(attendu));
});
