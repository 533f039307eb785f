import { copyFileSync, mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { calculerCloture } from '../model/paiements';
import type { Fiche } from '../model/types';
import { documentCloture, resumeCloture } from './cloture';
import { genererPdfBase64 } from './pdf';
import { ecrirePdf, pdfinfo, pdftoppm, pdftotext, policesDepuisDisque, structureTest } from './pdfDeTest';

const J = '10/06/2026';
const FACTURES: Fiche[] = [
  { id: 'f1', numero_recu: 'REC-1', date_facture: J, montant_verse: 45000, mode_reglement: 'Espèces', statut: 'Payée' },
  { id: 'f2', numero_recu: 'REC-2', date_facture: J, montant_verse: 20000, statut: 'En attente' },
  {
    id: 'f3',
    numero_recu: 'REC-3',
    date_facture: J,
    montant_verse: 65000,
    mode_reglement: 'Airtel Money',
    statut: 'Annulée',
  },
];
const PAIEMENTS: Fiche[] = [
  { id: 'p1', facture_id: 'f2', date_paiement: J, montant: 20000, mode: 'MTN Mobile Money', reference: 'MP1' },
];
const DONNEES = {
  cloture: calculerCloture(J, FACTURES, PAIEMENTS),
  especesComptees: 44000,
  par: 'Awa Diop',
  le: '10/06/2026 19:05',
};

beforeAll(policesDepuisDisque);

describe('the cash close documents', () => {
  it('prints one A4 page with the modes, the count and the cancelled invoice left out', async () => {
    const pdf = await genererPdfBase64(documentCloture(DONNEES, structureTest()));
    expect(pdf.ok).toBe(true);
    if (!pdf.ok) return;
    const chemin = ecrirePdf(pdf.base64, 'cloture.pdf');
    expect(pdfinfo(chemin).pages).toBe(1);
    const texte = pdftotext(chemin).replace(/\s+/g, ' ');
    for (const attendu of [
      'CLÔTURE DE CAISSE DU 10/06/2026',
      'Espèces 1 45 000 FCFA',
      'MTN Mobile Money 1 20 000 FCFA',
      'Écart de caisse −1 000 FCFA',
      'REC-3',
      'Total encaissé 2 65 000 FCFA',
    ])
      expect(texte.replace(/\u202f|\u00a0/g, ' ')).toContain(attendu);
    // The closing note shows this page.
    const captures = resolve(__dirname, '../../test-results/captures');
    mkdirSync(captures, { recursive: true });
    copyFileSync(pdftoppm(chemin, 1, chemin.replace(/\.pdf$/, ''), 80), resolve(captures, 'cloture-caisse-pdf.png'));
  });

  it('the WhatsApp summary gives the totals and the difference', () => {
    const texte = resumeCloture(DONNEES, { nomOrganisme: 'Cabinet Espoir', devise: 'FCFA' }).replace(
      /\u202f|\u00a0/g,
      ' ',
    );
    expect(texte).toContain('*Cabinet Espoir — Clôture de caisse du 10/06/2026*');
    expect(texte).toContain('Total encaissé : 65 000 FCFA (2 paiement(s))');
    expect(texte).toContain('Écart : −1 000 FCFA');
    expect(texte).toContain('Factures annulées exclues : REC-3');
  });
});
