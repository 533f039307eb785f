// Building DocumentA4 from a module: record sheet, list, blank form; and the layout numbers
// the PDF writer receives (text sizes, paddings, vertical-alignment margins).
import { describe, expect, it } from 'vitest';
import { MODULES } from '../model/catalogue';
import type { Fiche } from '../model/types';
import { definirCellule, definirColonne, reglagesParDefaut } from './alignement';
import { construireDocumentModule, construireFicheVierge, nomFichierDocument, nomFichierVierge } from './documentA4';
import { definitionPdf, margesVerticales, paddingsTableau, tailleTexteTableau } from './miseEnPage';
import { structureTest } from './pdfDeTest';

const [patients, , , pharmacie, caisse] = MODULES as [
  (typeof MODULES)[0],
  unknown,
  unknown,
  (typeof MODULES)[0],
  (typeof MODULES)[0],
];
const ctx = (module = caisse) => ({ module, structure: structureTest(), dateDocument: '13/12/2026' });
const facture = (id: string, total: unknown, verse: unknown = 0): Fiche => ({
  id,
  numero_recu: `REC-${id}`,
  montant_total: total,
  montant_verse: verse,
  reste_a_payer: 0,
  statut: 'Payée',
});

describe('document de liste', () => {
  it('une fiche : ligne « Réf. », pas de totaux ; deux fiches : « TOTAL (2) » et les sommes, un montant non numérique compte 0', () => {
    const un = construireDocumentModule(ctx(), [facture('1', 45000)], 'T', 'portrait', 'liste');
    expect(un.reference).toBe('REC-1');
    expect(un.ligneTotaux).toBeUndefined();
    const deux = construireDocumentModule(
      ctx(),
      [facture('1', 45000, 5000), facture('2', 'beaucoup', 1000)],
      'T',
      'portrait',
      'liste',
    );
    expect(deux.reference).toBeUndefined();
    expect(deux.ligneTotaux).toEqual(['TOTAL (2)', '', '', '45\u00a0000 FCFA', '0 FCFA', '']);
    expect(deux.lignes[1]![3]).toBe('0 FCFA');
  });

  it('sans première colonne, la référence est le début de l’id', () => {
    expect(construireDocumentModule(ctx(), [{ id: 'abcdefghijkl' }], 'T', 'portrait', 'liste').reference).toBe(
      'abcdefgh',
    );
  });

  it('paysage : colonnes supplémentaires jusqu’à 9, jamais un « textarea » ; portrait : 6 au plus', () => {
    const p = construireDocumentModule(ctx(patients), [], 'T', 'landscape', 'liste');
    expect(p.entetes).toEqual([
      'N° de dossier',
      'Nom et prénoms du patient',
      'Téléphone WhatsApp',
      'Groupe sanguin',
      'Sexe',
      'Statut',
      'Date de naissance',
    ]);
    const c = construireDocumentModule(ctx(caisse), [], 'T', 'landscape', 'liste');
    expect(c.entetes).toHaveLength(9);
    expect(c.entetes).not.toContain('Observations');
    expect(construireDocumentModule(ctx(caisse), [], 'T', 'portrait', 'liste').entetes).toHaveLength(6);
  });

  it('les réglages d’alignement passent aux en-têtes et aux cellules, avec la densité', () => {
    let r = definirColonne(reglagesParDefaut(), 'patient_nom', { h: 'right', v: 'top' });
    r = definirCellule(r, '2', 'patient_nom', { h: 'center', pad: 'confort' });
    r = { ...r, densiteGlobale: 'compact' };
    const d = construireDocumentModule(
      { ...ctx(), reglages: r },
      [facture('1', 1), facture('2', 2)],
      'T',
      'portrait',
      'liste',
    );
    expect(d.densiteTableau).toBe('compact');
    expect(d.alignementsEntetes![2]).toEqual({ h: 'right', v: 'top', pad: 'compact' });
    expect(d.alignementsCellules![1]![2]).toEqual({ h: 'center', v: 'top', pad: 'confort' });
    expect(d.alignements).toEqual(['center', 'center', 'right', 'right', 'right', 'center']);
  });
});

describe('fiche d’un enregistrement', () => {
  const produit: Fiche = {
    id: 'p1',
    code_produit: 'PRD-1',
    designation: '  Paracétamol  ',
    quantite_stock: 0,
    prix_unitaire: '',
    statut: 'Actif',
  };

  it('portrait : deux colonnes 34/66, zéro imprimé « 0 », texte vide « — », montant vide au format 0', () => {
    const d = construireDocumentModule(ctx(pharmacie), [produit], 'Produit médical', 'portrait', 'fiche');
    expect(d.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(d.largeursColonnes).toEqual(['34%', '66%']);
    expect(d.reference).toBe('PRD-1');
    const v = Object.fromEntries(d.lignes.map(([l, x]) => [l, x]));
    expect(v).toMatchObject({
      'Médicament ou consommable': 'Paracétamol',
      'Quantité en stock': '0',
      Catégorie: '—',
      'Prix unitaire': '0 FCFA',
      'Valeur du stock': '0 FCFA',
    });
    expect(d.ligneTotaux).toBeUndefined();
    expect(d.signable).toBe(true);
  });

  it('paysage de 9 champs : 5 lignes, la dernière avec une moitié droite vide', () => {
    const d = construireDocumentModule(ctx(pharmacie), [produit], 'T', 'landscape', 'fiche');
    expect(d.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
    expect(d.lignes).toHaveLength(5);
    expect(d.lignes[0]![2]).toBe('Prix unitaire');
    expect(d.lignes[4]!.slice(2)).toEqual(['', '']);
  });

  it('« fiche » avec plusieurs enregistrements donne une liste', () => {
    expect(construireDocumentModule(ctx(pharmacie), [produit, produit], 'T', 'portrait', 'fiche').entetes[0]).toBe(
      'Code produit',
    );
  });
});

describe('fiche vierge', () => {
  it.each([
    ['portrait', 5, 12],
    ['landscape', 8, 10],
  ] as const)('%s : %i champs sans les calculés, %i lignes, non signable', (orientation, champs, lignes) => {
    const d = construireFicheVierge({ ...ctx(pharmacie) }, orientation);
    expect(d.entetes).toHaveLength(champs + 3);
    expect(d.entetes).not.toContain('Valeur du stock');
    expect(d.entetes.slice(0, 1)).toEqual(['Repère']);
    expect(d.entetes.slice(-2)).toEqual(['Reporté', 'Réf. app']);
    expect(d.lignes).toHaveLength(lignes);
    expect(d.lignes[lignes - 1]![0]).toBe(String(lignes));
    expect(d.lignes[0]!.at(-2)).toBe('[ ]');
    expect(d.signable).toBe(false);
    expect(d.titre).toBe('Fiche de saisie vierge — Pharmacie et consommables');
  });

  it('noms de fichiers', () => {
    expect(nomFichierDocument('module1', 'portrait', 1796096781601)).toBe('module1-portrait-1796096781601.pdf');
    expect(nomFichierVierge('module4', 'landscape')).toBe('fiche-vierge-module4-landscape.pdf');
  });
});

describe('mise en page PDF', () => {
  it.each([
    ['landscape', 8, 8],
    ['landscape', 7, 8.5],
    ['portrait', 6, 8.2],
    ['portrait', 5, 9],
    ['portrait', 0, 9],
  ])('%s avec %i colonnes → texte %f', (o, c, t) => expect(tailleTexteTableau(o, c)).toBe(t));

  it.each([
    [{ v: 'top', pad: 'confort' }, 'normal', [0, 8]],
    [{ v: 'bottom' }, 'compact', [3, 0]],
    [{ v: 'middle', pad: 'confort' }, 'normal', [4, 4]],
    [{ v: 'middle' }, 'normal', [0, 0]],
    [undefined, 'confort', [0, 0]],
  ] as const)('marges verticales %j densité %s → %j', (a, d, m) => expect(margesVerticales(a, d)).toEqual(m));

  it('marges de cellule : portrait h − 0,5 mais au moins 3,5', () => {
    expect(paddingsTableau('portrait', 'compact')).toEqual({ h: 3.5, v: 3 });
    expect(paddingsTableau('portrait', 'confort')).toEqual({ h: 7, v: 7.2 });
    expect(paddingsTableau('landscape', 'normal')).toEqual({ h: 5, v: 4.8 });
  });

  it('bande 74 % (399 / 582), marges de page, pied « Page n sur total », signature sans ville', () => {
    for (const [o, bleu, W] of [
      ['portrait', 399, 539],
      ['landscape', 582, 786],
    ] as const) {
      const d = definitionPdf(construireDocumentModule(ctx(), [facture('1', 1)], 'T', o, 'liste'));
      const bande = (d.content as { canvas?: { w: number }[] }[])[0]!.canvas!;
      expect(bande.map((r) => r.w)).toEqual([bleu, W - bleu]);
      expect(d.pageMargins).toEqual([28, 28, 28, 42]);
      expect((d.footer as (n: number, t: number) => { text: string })(2, 3).text).toBe(
        `${o === 'landscape' ? 'A4 Paysage' : 'A4 Portrait'} · Page 2 sur 3`,
      );
    }
  });
});
