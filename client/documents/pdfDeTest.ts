// Test helpers of the documents: fonts read from disk (the writer runs in Node as in the
// browser) and the poppler tools run over produced PDFs.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { STRUCTURE_DEFAUT, type Structure } from '../store';
import { definirChargeurPolices } from './pdf';

const POLICES = resolve(__dirname, '../../node_modules/pdfmake/fonts/Roboto');

export function policesDepuisDisque(): void {
  definirChargeurPolices(async () =>
    Object.fromEntries(
      ['Roboto-Regular.ttf', 'Roboto-Medium.ttf', 'Roboto-Italic.ttf', 'Roboto-MediumItalic.ttf'].map((n) => [
        n,
        readFileSync(join(POLICES, n)).toString('base64'),
      ]),
    ),
  );
}

export const structureTest = (extra: Partial<Structure> = {}): Structure => ({
  ...STRUCTURE_DEFAUT,
  niveaux: [],
  nomOrganisme: 'Cabinet Médical Espoir',
  ...extra,
});

const dossier = () => mkdtempSync(join(tmpdir(), 'korval-pdf-'));

/** Writes the base64 PDF to a temporary file and returns its path. */
export function ecrirePdf(base64: string, nom = 'document.pdf'): string {
  const chemin = join(dossier(), nom);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  return chemin;
}

export function pdfinfo(chemin: string): { pages: number; largeur: number; hauteur: number } {
  const sortie = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(sortie)?.[1]);
  const m = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(sortie);
  return { pages, largeur: Number(m?.[1]), hauteur: Number(m?.[2]) };
}

export const pdffonts = (chemin: string) => execFileSync('pdffonts', [chemin], { encoding: 'utf8' });

export const pdftotext = (chemin: string) =>
  execFileSync('pdftotext', ['-layout', '-enc', 'UTF-8', chemin, '-'], { encoding: 'utf8' });

/** Renders one page to PNG (prefix + ".png") and returns the PNG path. */
export function pdftoppm(chemin: string, page: number, prefixe: string, dpi = 60): string {
  execFileSync('pdftoppm', [
    '-png',
    '-r',
    String(dpi),
    '-f',
    String(page),
    '-l',
    String(page),
    '-singlefile',
    chemin,
    prefixe,
  ]);
  return `${prefixe}.png`;
}
