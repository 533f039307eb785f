// The monthly report as files: a real PDF produced in Node and read back with poppler, the
// CSV, and the DHIS2 file, each delivered under its name through the saving routine.
import { existsSync, mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { verifierCorrespondance, FORMAT_CORRESPONDANCE } from './dhis2';
import type { enregistrerFichier } from './enregistrerFichier';
import { genererPdfDefinition } from './pdf';
import { ecrirePdf, pdfinfo, pdftotext, pdftoppm, policesDepuisDisque, structureTest } from './pdfDeTest';
import { AUJOURDHUI, CLINIQUE, DECEMBRE } from './rapportDeTest';
import { exporterJeuDhis2, exporterRapportCsv, exporterRapportPdf } from './rapportExports';
import { calculerRapportMensuel } from './rapportMensuel';
import { definitionPdfRapport, texteCsvRapport } from './rapportSorties';

const CAPTURES = resolve(__dirname, '../../test-results/captures');
const rapport = () => calculerRapportMensuel(CLINIQUE, DECEMBRE, AUJOURDHUI);
const structure = structureTest({ villeSignature: 'Pointe-Noire', signataireNom: 'Dr Oba' });

function enregistreurFactice() {
  const fichiers: { nom: string; type: string; texte: string }[] = [];
  const enregistrer: typeof enregistrerFichier = async (nom, type, base64) => {
    fichiers.push({ nom, type, texte: Buffer.from(base64, 'base64').toString('utf8') });
    return { ok: true, chemin: `/Documents/${nom}`, message: `Fichier enregistré dans : /Documents/${nom}` };
  };
  return { fichiers, enregistrer };
}

beforeAll(() => {
  policesDepuisDisque();
  mkdirSync(CAPTURES, { recursive: true });
});

describe('rapport mensuel en fichiers', () => {
  it('PDF A4 relu par pdftotext : titre, table par âge et sexe, sections, état du stock, signature', async () => {
    const pdf = await genererPdfDefinition(() => definitionPdfRapport(rapport(), structure, AUJOURDHUI));
    if (!pdf.ok) throw new Error(pdf.erreur);
    const chemin = ecrirePdf(pdf.base64, 'rapport-mensuel.pdf');
    const info = pdfinfo(chemin);
    expect(info.largeur).toBeCloseTo(595.28, 0);
    const texte = pdftotext(chemin);
    expect(texte).toContain("RAPPORT MENSUEL D'ACTIVITÉ — DÉCEMBRE 2026");
    expect(texte).toContain('Réf. : 202612');
    expect(texte).toMatch(/< 1 an\s+1\s+0\s+0\s+1/);
    expect(texte).toMatch(/50 ans et plus\s+0\s+0\s+1\s+1/);
    expect(texte).toMatch(/Total\s+2\s+2\s+2\s+6/);
    expect(texte).toMatch(/Nouveaux patients \(première consultation\)\s+3/);
    expect(texte).toMatch(/1\s+Paludisme simple\s+3/);
    expect(texte).toMatch(/Manqués\s+3/);
    expect(texte).toMatch(/Espèces\s+2\s+50\s000 FCFA/);
    expect(texte).toMatch(/Total\s+3\s+70\s000 FCFA/);
    expect(texte).toContain('état du stock au 10/01/2027');
    expect(texte).toMatch(/Artéméther-Luméfantrine \(périmé\)\s+4\s+31\/12\/2026/);
    expect(texte).toContain('Fait à Pointe-Noire, le 10/01/2027');
    expect(texte).toContain(`A4 Portrait · Page 1 sur ${info.pages}`);
    for (let p = 1; p <= info.pages; p++)
      expect(existsSync(pdftoppm(chemin, p, resolve(CAPTURES, `rapport-mensuel-page${p}`), 80))).toBe(true);
  });

  it('CSV : sections, en-têtes et montants en nombres', () => {
    const lignes = texteCsvRapport(rapport())
      .replace(/^\uFEFF/, '')
      .split('\r\n');
    expect(lignes[0]).toBe("Rapport mensuel d'activité — décembre 2026");
    expect(lignes).toContain("Tranche d'âge;Féminin;Masculin;Non précisé;Total");
    expect(lignes).toContain('1–4 ans;1;0;0;1');
    expect(lignes).toContain('Espèces;2;50000');
    expect(lignes).toContain('Total;3;70000');
    expect(lignes).toContain('Articles en alerte stock (état du stock au 10/01/2027)');
  });

  it('livre PDF, CSV et JSON DHIS2 sous leurs noms', async () => {
    const { fichiers, enregistrer } = enregistreurFactice();
    const r = rapport();
    expect((await exporterRapportPdf(r, structure, AUJOURDHUI, enregistrer)).ok).toBe(true);
    expect((await exporterRapportCsv(r, enregistrer)).message).toBe(
      'Fichier enregistré dans : /Documents/rapport-mensuel-2026-12.csv',
    );
    const correspondance = verifierCorrespondance({
      format: FORMAT_CORRESPONDANCE,
      version: 1,
      dataSet: 'BfMAe6Itzgt',
      orgUnit: 'DiszpKrYNg8',
      indicateurs: { rdv_manques: { dataElement: 'Dc1Manques1', categoryOptionCombo: 'HllvX50cXC0' } },
    });
    if (!correspondance.ok) throw new Error('correspondance refusée');
    const dhis2 = await exporterJeuDhis2(r, correspondance.correspondance, enregistrer);
    expect(dhis2.ok).toBe(true);
    expect(dhis2.nonRelies).toContain('consultations_total');
    expect(fichiers.map((f) => [f.nom, f.type])).toEqual([
      ['rapport-mensuel-2026-12.pdf', 'application/pdf'],
      ['rapport-mensuel-2026-12.csv', 'text/csv;charset=utf-8'],
      ['dhis2-202612.json', 'application/json'],
    ]);
    expect(fichiers[2]!.texte).toBe(
      JSON.stringify(
        {
          dataSet: 'BfMAe6Itzgt',
          period: '202612',
          orgUnit: 'DiszpKrYNg8',
          dataValues: [{ dataElement: 'Dc1Manques1', categoryOptionCombo: 'HllvX50cXC0', value: '3' }],
        },
        null,
        2,
      ),
    );
  });
});
