// The documents in Chromium: the A4 viewer's pages, zoom and orientation; the print page as
// the browser renders it; the PDF writer fetched only when the first document is asked for;
// a CSV import that keeps painting its progress.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { build } from 'vite';
import preact from '@preact/preset-vite';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { environnementNavigateur } from '../outils/environnement';
import { DOSSIER_CAPTURES } from '../outils/navigateur';
import { demarrerServeurStatique, type ServeurStatique } from '../outils/serveurStatique';

const env = environnementNavigateur();
let serveur: ServeurStatique;

beforeAll(async () => {
  const dossier = mkdtempSync(join(tmpdir(), 'korval-docs-'));
  await build({
    configFile: false,
    root: resolve('tests/e2e/documents/pages'),
    base: './',
    logLevel: 'warn',
    plugins: [preact()],
    build: { outDir: dossier, emptyOutDir: true, target: 'es2020', chunkSizeWarningLimit: 4000, assetsInlineLimit: 0 },
  });
  serveur = await demarrerServeurStatique(dossier);
  mkdirSync(DOSSIER_CAPTURES, { recursive: true });
});

afterAll(async () => {
  await serveur?.fermer();
});

async function ouvrir(requete: string, taille = { width: 1280, height: 900 }): Promise<Page> {
  const page = await (await env.navigateur.newContext({ viewport: taille, locale: 'fr-FR' })).newPage();
  await page.goto(`${serveur.url}/?${requete}`);
  await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
  return page;
}

const texteDe = (page: Page, selecteur: string) => page.locator(selecteur).innerText();

describe('visualiseur A4', () => {
  it('17 factures en portrait : 2 pages (16 puis 1 avec totaux et signature), 10 et 7 en paysage, zoom borné', async () => {
    const page = await ouvrir('module=module5&n=17&orientation=portrait');
    const dialogue = page.getByRole('dialog', { name: 'Visualiseur PDF A4 : État — Facturation et caisse' });
    await dialogue.waitFor();
    await expect.poll(() => texteDe(page, '.korval-a4-page')).toBe('Page 1 / 2');
    expect(await page.locator('.korval-a4-table tbody tr').count()).toBe(16);
    expect(await page.locator('.korval-a4-totaux').count()).toBe(0);
    expect(await page.locator('.korval-a4-signature').count()).toBe(0);
    expect(await texteDe(page, '.korval-a4-pied strong')).toBe('A4 Portrait · Page 1 / 2');
    await page.screenshot({ path: join(DOSSIER_CAPTURES, 'visualiseur-liste-portrait.png') });
    await page.getByRole('button', { name: 'Suiv.' }).click();
    await expect.poll(() => texteDe(page, '.korval-a4-page')).toBe('Page 2 / 2');
    expect(await page.locator('.korval-a4-table tbody tr:not(.korval-a4-totaux)').count()).toBe(1);
    expect(await texteDe(page, '.korval-a4-totaux td:first-child')).toBe('TOTAL (17)');
    expect(await texteDe(page, '.korval-a4-signature')).toContain('Fait à Pointe-Noire, le 13/12/2026');
    expect(await page.getByRole('button', { name: 'Suiv.' }).isDisabled()).toBe(true);

    await page.getByRole('group', { name: 'Orientation A4' }).getByRole('button', { name: 'Paysage' }).click();
    await expect.poll(() => texteDe(page, '.korval-a4-page')).toBe('Page 1 / 2');
    expect(await page.locator('.korval-a4-table tbody tr').count()).toBe(10);
    expect(await page.locator('.korval-a4-table thead th').count()).toBe(9);
    await page.getByRole('button', { name: 'Suiv.' }).click();
    expect(await page.locator('.korval-a4-table tbody tr:not(.korval-a4-totaux)').count()).toBe(7);

    for (let i = 0; i < 12; i++) await page.getByRole('button', { name: 'Zoom arrière' }).click();
    expect(await texteDe(page, '.korval-a4-zoom')).toBe('20 %');
    for (let i = 0; i < 20; i++) await page.getByRole('button', { name: 'Zoom avant' }).click();
    expect(await texteDe(page, '.korval-a4-zoom')).toBe('200 %');
    await page.getByRole('button', { name: 'Largeur' }).click();
    await expect.poll(() => texteDe(page, '.korval-a4-zoom')).not.toBe('200 %');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    await page.close();
  });

  it('fiche en portrait : colonnes de libellés, une seule page ; capture', async () => {
    const page = await ouvrir('module=module1&type=fiche&orientation=portrait', { width: 900, height: 1000 });
    await expect.poll(() => texteDe(page, '.korval-a4-page')).toBe('Page 1 / 1');
    expect(await page.locator('td.etiquette').count()).toBe(8);
    await page.screenshot({ path: join(DOSSIER_CAPTURES, 'visualiseur-fiche-portrait.png') });
    await page.close();
  });
});

describe('page d’impression et rédacteur PDF', () => {
  it('« < » et « & » s’affichent tels quels sur la page d’impression ; capture', async () => {
    const page = await ouvrir('module=module5&n=1');
    const html = await page.evaluate(() => window.korvalDocs.pageImpression('landscape'));
    const impression = await page.context().newPage();
    await impression.setViewportSize({ width: 1123, height: 794 });
    await impression.setContent(html);
    const cellule = await impression.locator('tbody td').nth(2).innerText();
    expect(cellule).toBe('Patient n° 1 <&>');
    expect(await impression.locator('script').count()).toBe(0);
    await impression.screenshot({ path: join(DOSSIER_CAPTURES, 'impression-liste-paysage.png'), fullPage: true });
    await impression.close();
    await page.close();
  });

  it('le premier écran de l’application ne charge ni le rédacteur PDF ni les polices', async () => {
    const assets = resolve('dist/assets');
    const redacteur = readdirSync(assets).filter(
      (f) => f.endsWith('.js') && readFileSync(join(assets, f), 'utf8').includes('PDFKit'),
    );
    expect(redacteur.length).toBeGreaterThan(0);
    const page = await (await env.navigateur.newContext()).newPage();
    const demandes: string[] = [];
    page.on('request', (r) => demandes.push(r.url()));
    await page.goto(`${env.serveur.url}/`);
    await page.getByRole('button').first().waitFor();
    expect(demandes.filter((u) => redacteur.some((f) => u.endsWith(f)) || u.endsWith('.ttf'))).toEqual([]);
    await page.close();
  });

  it('le rédacteur et les quatre polices arrivent à la première demande de document', async () => {
    const page = await ouvrir('module=module5&n=2');
    const polices: string[] = [];
    page.on('request', (r) => r.url().endsWith('.ttf') && polices.push(r.url()));
    expect(await page.evaluate(() => window.korvalDocs.ecrivainCharge())).toBe(false);
    const r = await page.evaluate(() => window.korvalDocs.pdf(2, 'portrait', 'liste'));
    expect(r.taille).toBeGreaterThan(1000);
    expect(polices.map((u) => u.replace(/.*\/(Roboto-[A-Za-z]+)-.*/, '$1')).sort()).toEqual([
      'Roboto-Italic',
      'Roboto-Medium',
      'Roboto-MediumItalic',
      'Roboto-Regular',
    ]);
    await page.evaluate(() => window.korvalDocs.pdf(1, 'portrait', 'fiche'));
    expect(polices).toHaveLength(4);
    await page.close();
  });
});

describe('import CSV', () => {
  it('1 000 lignes (5 000 dans le banc) : toutes enregistrées, la progression s’affiche et la page continue de peindre', async () => {
    const page = await ouvrir('module=module1&n=1');
    const r = await page.evaluate(() => window.korvalDocs.importer(1000));
    expect(r.message).toBe('1000 ligne(s) importée(s) depuis le fichier CSV.');
    expect(r.stockees).toBe(1000);
    expect(r.affiches.length).toBeGreaterThan(2);
    expect(r.images).toBeGreaterThan(2);
    await page.close();
  });
});

declare global {
  interface Window {
    korvalDocs: {
      ecrivainCharge(): boolean;
      pdf(n: number, o: 'portrait' | 'landscape', t: 'liste' | 'fiche'): Promise<{ ms: number; taille: number }>;
      pageImpression(o: 'portrait' | 'landscape'): string;
      importer(n: number): Promise<{ message: string; stockees: number; affiches: string[]; images: number }>;
    };
  }
}
