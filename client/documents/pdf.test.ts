import { execFileSync } from 'node:child_process';
// PDFs produced by the real writer in Node, checked with poppler: page count and A4 size in
// both orientations, the Roboto faces embedded, the texts that must be on the page.
import { existsSync, mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import type { Fiche } from '../model/types';
import { construireDocumentModule, type DocumentA4 } from './documentA4';
import { avecExtensionPdf, exporterPdf, genererFicheVierge, genererPdfBase64 } from './pdf';
import { ecrirePdf, pdffonts, pdfinfo, pdftotext, pdftoppm, policesDepuisDisque, structureTest } from './pdfDeTest';
import type { Orientation } from './orientation';

const CAPTURES = resolve(__dirname, '../../test-results/captures');
const caisse = moduleParId('module5');
const patients = moduleParId('module1');

const factures: Fiche[] = [
  {
    id: 'a1',
    numero_recu: 'REC-1',
    date_facture: '01/12/2026',
    patient_nom: 'Nadia Mabiala',
    acte_facture: 'Consultation & soins <urgents>',
    montant_total: 45000,
    montant_verse: 45000,
    reste_a_payer: 0,
    statut: 'Payée',
  },
  {
    id: 'a2',
    numero_recu: 'REC-2',
    date_facture: '02/12/2026',
    patient_nom: 'Gildas « Gigi » Moukoko',
    acte_facture: 'Bilan',
    montant_total: 30000,
    montant_verse: 20000,
    reste_a_payer: 10000,
    statut: 'En attente',
  },
];

async function produire(doc: DocumentA4, nom: string): Promise<string> {
  const r = await genererPdfBase64(doc);
  if (!r.ok) throw new Error(r.erreur);
  return ecrirePdf(r.base64, nom);
}

const ctx = (module = caisse) => ({
  module,
  structure: structureTest({ villeSignature: '' }),
  dateDocument: '13/12/2026',
});

beforeAll(() => {
  policesDepuisDisque();
  mkdirSync(CAPTURES, { recursive: true });
});

describe('PDF produits', () => {
  it.each<[string, Orientation, number, number]>([
    ['portrait', 'portrait', 595.28, 841.89],
    ['paysage', 'landscape', 841.89, 595.28],
  ])(
    'liste de deux factures en %s : une page A4, Roboto incorporée, titre, totaux, pied et signature',
    async (_, orientation, l, h) => {
      const doc = construireDocumentModule(ctx(), factures, 'État — Facturation et caisse', orientation, 'liste');
      const chemin = await produire(doc, `liste-${orientation}.pdf`);
      const info = pdfinfo(chemin);
      expect(info.pages).toBe(1);
      expect(info.largeur).toBeCloseTo(l, 0);
      expect(info.hauteur).toBeCloseTo(h, 0);
      const polices = pdffonts(chemin);
      for (const face of ['Roboto-Regular', 'Roboto-Medium'])
        expect(polices).toMatch(new RegExp(`${face}\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes`));
      const texte = pdftotext(chemin);
      expect(texte).toContain('ÉTAT — FACTURATION ET CAISSE');
      expect(texte).toContain('TOTAL (2)');
      expect(texte).toMatch(/75\s000 FCFA/);
      expect(texte).toContain(`${orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait'} · Page 1 sur 1`);
      expect(texte).toContain('Fait à ________, le 13/12/2026');
      expect(texte).toContain('Nadia Mabiala');
      if (orientation === 'portrait') pdftoppm(chemin, 1, resolve(CAPTURES, 'pdf-liste-portrait'), 80);
    },
  );

  it('fiche d’un patient en portrait et en paysage, avec le mot très long et les guillemets intacts', async () => {
    const long = 'Hydroxychloroquinesulfatecomprimépelliculé'.repeat(3);
    const patient: Fiche = {
      id: '12345678-aaaa',
      numero_dossier: 'DOS-2026-0042',
      nom_complet: 'Aïcha "Mama" N’Goma & fils <b>',
      telephone: '+242 06 000 00 00',
      statut: 'Actif',
      antecedents: long,
    };
    for (const orientation of ['portrait', 'landscape'] as const) {
      const doc = construireDocumentModule(ctx(patients), [patient], patients.objetCentral, orientation, 'fiche');
      const chemin = await produire(doc, `fiche-${orientation}.pdf`);
      expect(pdfinfo(chemin).pages).toBe(1);
      const texte = pdftotext(chemin).replace(/\s+/g, '');
      expect(texte).toContain('DOSSIERPATIENT');
      expect(texte).toContain('Réf.:DOS-2026-0042');
      expect(texte).toContain('Aïcha"Mama"N’Goma&fils<b>');
      expect(texte).toContain(long.replace(/\s+/g, ''));
      pdftoppm(chemin, 1, resolve(CAPTURES, `pdf-fiche-${orientation}`), 80);
    }
  });

  it('une longue liste passe sur plusieurs pages, en-tête répété, « Page n sur total » partout', async () => {
    const fiches = Array.from({ length: 60 }, (_, i) => ({
      ...factures[i % 2]!,
      id: `f${i}`,
      numero_recu: `REC-${i}`,
    }));
    const doc = construireDocumentModule(ctx(), fiches, 'État', 'portrait', 'liste');
    const chemin = await produire(doc, 'longue.pdf');
    const pages = pdfinfo(chemin).pages;
    expect(pages).toBeGreaterThan(1);
    const texte = pdftotext(chemin);
    for (let n = 1; n <= pages; n++) expect(texte).toContain(`Page ${n} sur ${pages}`);
    expect(texte.match(/N° reçu \/ facture/g)?.length).toBe(pages);
  });

  it('fiche vierge : nom de fichier fixe, message avec le libellé d’orientation, 10 lignes en paysage', async () => {
    const recus: { nom: string; type: string; base64: string }[] = [];
    const r = await genererFicheVierge(patients, structureTest(), 'landscape', async (nom, type, base64) => {
      recus.push({ nom, type, base64 });
      return { ok: true, chemin: `/doc/${nom}`, message: `Fichier enregistré dans : /doc/${nom}` };
    });
    expect(r).toEqual({
      ok: true,
      chemin: '/doc/fiche-vierge-module1-landscape.pdf',
      message: 'Fichier enregistré dans : /doc/fiche-vierge-module1-landscape.pdf (Paysage (A4 horizontal))',
    });
    expect(recus[0]!.type).toBe('application/pdf');
    const chemin = ecrirePdf(recus[0]!.base64, 'vierge.pdf');
    const texte = pdftotext(chemin);
    expect(texte).toContain('FICHE DE SAISIE VIERGE — PATIENTS ET DOSSIERS');
    expect(texte).not.toContain('Fait à');
    expect(texte).toMatch(/\b10\b.*\[\s*\]/);
    pdftoppm(chemin, 1, resolve(CAPTURES, 'pdf-fiche-vierge-paysage'), 80);
    // Room to write by hand: each row at least 8 mm (22.7 pt) below the one above it.
    const hauts = [
      ...execFileSync('pdftotext', ['-bbox', chemin, '-'], { encoding: 'utf8' }).matchAll(
        /yMin="([\d.]+)"[^>]*>\[<\/word>/g,
      ),
    ].map((m) => Number(m[1]));
    expect(hauts).toHaveLength(10);
    const ecarts = hauts.slice(1).map((h, i) => h - hauts[i]!);
    expect(Math.min(...ecarts)).toBeGreaterThanOrEqual((8 / 25.4) * 72);
  });

  it.each([
    [
      'un message',
      { ok: false, message: 'Échec d’enregistrement Windows : disque plein' },
      'Échec d’enregistrement Windows : disque plein (Portrait (A4 vertical))',
    ],
    ['sans message, succès', { ok: true, message: '' }, 'Export PDF terminé (Portrait (A4 vertical)).'],
    ['sans message, échec', { ok: false, message: '' }, "Échec de l'export PDF."],
  ])('exporterPdf relaie l’enregistrement : %s', async (_, retour, attendu) => {
    const doc = construireDocumentModule(ctx(), factures, 'État', 'portrait', 'liste');
    let nomRecu = '';
    const r = await exporterPdf(doc, 'module5-portrait-1', false, async (nom) => ((nomRecu = nom), retour));
    expect(r.message).toBe(attendu);
    expect(nomRecu).toBe('module5-portrait-1.pdf');
  });

  it('une erreur du rédacteur devient « Erreur export PDF : … » et rien n’est enregistré', async () => {
    const doc = construireDocumentModule(ctx(), factures, 'État', 'portrait', 'liste');
    doc.structure = { ...doc.structure, afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA' };
    let appele = false;
    const r = await exporterPdf(doc, 'x.pdf', false, async () => ((appele = true), { ok: true, message: 'x' }));
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Erreur export PDF : /);
    expect(appele).toBe(false);
  });

  it.each([
    ['module1-portrait-1', 'module1-portrait-1.pdf'],
    ['deja.pdf', 'deja.pdf'],
    ['MAJ.PDF', 'MAJ.PDF'],
  ])('extension .pdf : %s → %s', (nom, attendu) => expect(avecExtensionPdf(nom)).toBe(attendu));

  it('les captures sont écrites', () => expect(existsSync(resolve(CAPTURES, 'pdf-liste-portrait.png'))).toBe(true));
});
