// The A4 viewer's arithmetic: sheet sizes, cutting the rows into pages of 16 (portrait) or 10
// (landscape), and the zoom of its three modes. Pure, so the screen component stays thin.
import type { DocumentA4 } from './documentA4';

export type ModeZoom = 'width' | 'page' | 'manual';

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export function tailleFeuille(orientation: string): { largeur: number; hauteur: number } {
  return orientation === 'landscape' ? { largeur: 1123, hauteur: 794 } : { largeur: 794, hauteur: 1123 };
}

export const lignesParPage = (orientation: string) => (orientation === 'landscape' ? 10 : 16);

export interface PageVisualiseur {
  /** Index of the page's first row in the whole document (cell alignments keep it). */
  debut: number;
  lignes: string[][];
  derniere: boolean;
}

/** At least one page, even for a document without rows. */
export function pagesDocument(doc: DocumentA4): [PageVisualiseur, ...PageVisualiseur[]] {
  const n = lignesParPage(doc.orientation);
  const pages: PageVisualiseur[] = [];
  for (let debut = 0; debut < doc.lignes.length; debut += n)
    pages.push({ debut, lignes: doc.lignes.slice(debut, debut + n), derniere: debut + n >= doc.lignes.length });
  const [premiere = { debut: 0, lignes: [], derniere: true }, ...suite] = pages;
  return [premiere, ...suite];
}

export const bornerZoom = (z: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));

/**
 * Zoom of an automatic mode from the stage's client size and the sheet's size (its rendered
 * height, at least the A4 height). The stage's inner size is the client size less 20 px, at
 * least 240 in each direction. Never above 100 %.
 */
export function zoomAutomatique(
  mode: Exclude<ModeZoom, 'manual'>,
  scene: { largeur: number; hauteur: number },
  feuille: { largeur: number; hauteur: number },
): number {
  const l = Math.max(240, scene.largeur - 20);
  const h = Math.max(240, scene.hauteur - 20);
  const z = mode === 'width' ? Math.min(1, l / feuille.largeur) : Math.min(1, l / feuille.largeur, h / feuille.hauteur);
  return bornerZoom(z);
}

/** Automatic modes only move the zoom when the change is worth a redraw. */
export const zoomAChanger = (avant: number, apres: number) => Math.abs(avant - apres) > 0.004;

export const pourcentageZoom = (z: number) => `${Math.round(z * 100)} %`;

export function dimensionsFormat(orientation: string): string {
  return orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm';
}
