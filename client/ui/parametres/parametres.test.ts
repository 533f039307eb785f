import { beforeEach, describe, expect, it } from 'vitest';
import { installerPageFactice, type StockageMemoire } from '../testing/pageFactice';
import { CLE_ORIENTATION, lireOrientations, memoriserOrientation, retablirOrientations } from './orientations';
import { estImageAcceptee } from './structure';

let stockage: StockageMemoire;
beforeEach(() => {
  stockage = installerPageFactice().stockage;
});

describe('orientations mémorisées', () => {
  it.each([
    [null, { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }],
    ['pas du json', { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }],
    ['{"fiche":"Landscape","liste":"portrait"}', { fiche: 'portrait', liste: 'portrait', vierge: 'landscape' }],
  ])('valeur stockée %s', (stocke, attendu) => {
    if (stocke !== null) stockage.setItem(CLE_ORIENTATION, stocke);
    expect(lireOrientations()).toEqual(attendu);
  });

  it('mémoriser réécrit tout l’objet ; rétablir efface la clé', () => {
    memoriserOrientation('vierge', 'portrait');
    expect(JSON.parse(stockage.getItem(CLE_ORIENTATION)!)).toEqual({
      fiche: 'portrait',
      liste: 'landscape',
      vierge: 'portrait',
    });
    expect(retablirOrientations()).toEqual({ fiche: 'portrait', liste: 'landscape', vierge: 'landscape' });
    expect(stockage.getItem(CLE_ORIENTATION)).toBeNull();
  });
});

describe('images importées', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==', true],
    ['data:image/jpeg;base64,/9j/4AAQSkZJRg==', true],
    ['data:image/webp;base64,UklGRiQAAABXRUJQVlA4', true],
    ['data:image/png;base64,/9j/4AAQSkZJRg==', false],
    ['data:image/png;base64,PHN2ZyBvbmxvYWQ9MT4=', false],
    ['data:image/webp;base64,UklGRg==', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:text/html;base64,PGh0bWw+', false],
    ['data:application/octet-stream;base64,AAAA', false],
    ['data:image/png;base64,"onerror=', false],
    ['', false],
  ])('%s → %s', (url, accepte) => expect(estImageAcceptee(url)).toBe(accepte));
});
