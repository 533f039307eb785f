import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../model/catalogue';
import { enTeteFiche, texteValeurFiche } from './FicheDetail';

const caisse = moduleParId('module5');
const champ = (cle: string) => caisse.champs.find((c) => c.cle === cle)!;

describe('fiche détaillée', () => {
  it.each([
    ['montant saisi', 'montant_total', 45000, '45\u00a0000 FCFA'],
    ['montant nul', 'montant_verse', 0, '0 FCFA'],
    ['montant absent', 'montant_total', undefined, '—'],
    ['montant vide', 'montant_verse', '', '—'],
    ['calculé absent', 'reste_a_payer', null, '—'],
    ['texte', 'acte_facture', 'Pansement', 'Pansement'],
    ['texte absent', 'acte_facture', undefined, '—'],
  ])('%s', (_nom, cle, valeur, attendu) => expect(texteValeurFiche(champ(cle), valeur, 'FCFA')).toBe(attendu));

  it.each([
    [{ numero_recu: 'REC-2026-0001', id: 'abcdef123456' }, 'Fiche Facture médicale — REC-2026-0001'],
    [{ numero_recu: '', id: 'abcdef123456' }, 'Fiche Facture médicale — abcdef12'],
  ])('titre de %j', (fiche, titre) => expect(enTeteFiche(caisse, fiche)).toBe(titre));
});
