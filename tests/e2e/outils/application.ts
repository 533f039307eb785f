// Shared steps of the browser scenarios that go through the application's own screens:
// a fresh page, the first-start owner set-up, unlocking, waiting for the dashboard.
import type { Browser, Page } from 'playwright-core';

export const PIN_TEST = '123456';

export interface Taille {
  width: number;
  height: number;
}

export const TELEPHONE: Taille = { width: 375, height: 812 };
export const TABLETTE: Taille = { width: 800, height: 1000 };
export const ORDINATEUR: Taille = { width: 1366, height: 900 };

/** A new page in its own browser context (fresh storage and database). */
export async function nouvellePage(navigateur: Browser, url: string, taille: Taille = ORDINATEUR): Promise<Page> {
  const contexte = await navigateur.newContext({ viewport: taille, locale: 'fr-FR' });
  const page = await contexte.newPage();
  await page.goto(url);
  return page;
}

export async function attendreTableauDeBord(page: Page): Promise<void> {
  await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
}

/** Creates the owner through the set-up screen (step 1 only) and waits for the dashboard. */
export async function creerProprietaireViaEcran(
  page: Page,
  { identifiant = 'proprietaire', pin = PIN_TEST }: { identifiant?: string; pin?: string } = {},
): Promise<void> {
  await page.getByLabel('Identifiant du Propriétaire *').fill(identifiant);
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await attendreTableauDeBord(page);
}

/** Types the PIN on the lock screen and submits; does not wait for the outcome. */
export async function saisirPin(page: Page, pin: string, identifiant?: string): Promise<void> {
  const compte = page.getByLabel('Compte *');
  if (identifiant !== undefined) {
    if ((await compte.evaluate((e) => e.tagName)) === 'SELECT') await compte.selectOption({ value: identifiant });
    else await compte.fill(identifiant);
  }
  await page.getByLabel('Code PIN (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
}

/** Unlocks with the right PIN and waits for the dashboard. */
export async function deverrouiller(page: Page, pin: string = PIN_TEST, identifiant?: string): Promise<void> {
  await saisirPin(page, pin, identifiant);
  await attendreTableauDeBord(page);
}

export async function verrouiller(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
}
