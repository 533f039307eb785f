// The shell in a plain browser: first start, set-up draft, dashboard, layouts per display.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { capturer, lancerChromium } from '../outils/navigateur';
import { demarrerServeurStatique, type ServeurStatique } from '../outils/serveurStatique';
import {
  attendreTableauDeBord,
  creerProprietaireViaEcran,
  nouvellePage,
  ORDINATEUR,
  TABLETTE,
  TELEPHONE,
} from '../outils/application';

let navigateur: Browser;
let serveur: ServeurStatique;
beforeAll(async () => {
  serveur = await demarrerServeurStatique();
  navigateur = await lancerChromium();
});
afterAll(async () => {
  await navigateur?.close();
  await serveur?.fermer();
});

describe('mises en page', () => {
  it.each([
    ['telephone', TELEPHONE],
    ['tablette', TABLETTE],
    ['ordinateur', ORDINATEUR],
  ] as const)('%s : installation, tableau de bord, menus', async (nom, taille) => {
    const page = await nouvellePage(navigateur, serveur.url, taille);
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    await capturer(page, `${nom}-installation`);
    await creerProprietaireViaEcran(page);
    await capturer(page, `${nom}-tableau-de-bord`);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
    await capturer(page, `${nom}-tableau-de-bord-exemples`);
    if (nom !== 'ordinateur') {
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await capturer(page, `${nom}-tiroir-modules`);
      await page.getByRole('button', { name: 'Menu principal' }).click();
    }
    if (nom === 'telephone') {
      await page.getByRole('button', { name: 'Plus' }).click();
      await capturer(page, `${nom}-tiroir-plus`);
      await page.getByRole('button', { name: 'Plus' }).click();
    }
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
    await capturer(page, `${nom}-verrouillage`);
    await page.context().close();
  });
});

describe('premier démarrage', () => {
  it('ouvre le tableau de bord après l’installation', async () => {
    const page = await nouvellePage(navigateur, serveur.url);
    await creerProprietaireViaEcran(page);
    await attendreTableauDeBord(page);
    expect(await page.title()).toBe('KORVAL Santelia Pro — Application hors ligne KORVAL');
    await page.context().close();
  });
});
