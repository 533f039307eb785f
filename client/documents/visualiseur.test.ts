import { describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import { construireDocumentModule } from './documentA4';
import { structureTest } from './pdfDeTest';
import { bornerZoom, pagesDocument, pourcentageZoom, zoomAChanger, zoomAutomatique } from './visualiseur';

const caisse = moduleParId('module5');
const doc = (n: number, orientation: 'portrait' | 'landscape') =>
  construireDocumentModule(
    { module: caisse, structure: structureTest(), dateDocument: '13/12/2026' },
    Array.from({ length: n }, (_, i) => ({ id: `f${i}`, montant_total: 1 })),
    'T',
    orientation,
    'liste',
  );

describe('pages du visualiseur', () => {
  it.each([
    [17, 'portrait', [16, 1]],
    [17, 'landscape', [10, 7]],
    [16, 'portrait', [16]],
    [0, 'portrait', [0]],
  ] as const)('%i lignes en %s → %j', (n, o, tailles) => {
    const pages = pagesDocument(doc(n, o));
    expect(pages.map((p) => p.lignes.length)).toEqual(tailles);
    expect(pages.map((p) => p.derniere)).toEqual(tailles.map((_, i) => i === tailles.length - 1));
    expect(pages.at(-1)!.debut).toBe(o === 'landscape' ? 10 * (pages.length - 1) : 16 * (pages.length - 1));
  });
});

describe('zoom', () => {
  it('bornes 20 % et 200 % ; largeur et page jamais au-dessus de 100 % ; scène d’au moins 240 px', () => {
    expect(bornerZoom(0.05)).toBe(0.2);
    expect(bornerZoom(3)).toBe(2);
    expect(zoomAutomatique('width', { largeur: 2000, hauteur: 2000 }, { largeur: 794, hauteur: 1123 })).toBe(1);
    expect(zoomAutomatique('width', { largeur: 417, hauteur: 500 }, { largeur: 794, hauteur: 1123 })).toBeCloseTo(0.5);
    expect(zoomAutomatique('page', { largeur: 2000, hauteur: 581.5 }, { largeur: 794, hauteur: 1123 })).toBeCloseTo(
      0.5,
    );
    expect(zoomAutomatique('width', { largeur: 100, hauteur: 100 }, { largeur: 1123, hauteur: 794 })).toBeCloseTo(
      240 / 1123,
    );
    expect(zoomAChanger(0.5, 0.503)).toBe(false);
    expect(zoomAChanger(0.5, 0.505)).toBe(true);
    expect(pourcentageZoom(0.416)).toBe('42 %');
  });
});
