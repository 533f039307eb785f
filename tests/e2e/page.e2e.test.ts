import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { lancerChromium } from './outils/navigateur';
import { demarrerServeurStatique, type ServeurStatique } from './outils/serveurStatique';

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

describe('page construite', () => {
  it('porte le titre de l’application', async () => {
    const page = await navigateur.newPage();
    await page.goto(serveur.url);
    expect(await page.title()).toBe('KORVAL Santelia Pro — Application hors ligne KORVAL');
  });
});
