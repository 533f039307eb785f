// Shared steps of the browser scenarios that go through the application's own screens:
// a fresh page, the first-start owner set-up, a page already signed in, unlocking, waiting for
// the dashboard.
import type { Browser, BrowserContext, Page } from 'playwright-core';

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

type EtatStockage = Awaited<ReturnType<BrowserContext['storageState']>>;
interface Installation {
  stockage: EtatStockage;
  session: string;
}
const installations = new Map<string, Promise<Installation>>();

// The owner is created through the set-up screen once per file; each scenario then starts from
// a copy of what that left in the browser (database and local storage), signed in as a reload
// in the same tab would find it.
function installation(navigateur: Browser, url: string): Promise<Installation> {
  let promesse = installations.get(url);
  if (!promesse) {
    promesse = (async () => {
      const contexte = await navigateur.newContext({ viewport: ORDINATEUR, locale: 'fr-FR' });
      try {
        const page = await contexte.newPage();
        await page.goto(url);
        await creerProprietaireViaEcran(page);
        const session = await page.evaluate(() => sessionStorage.getItem('korval-session-uid'));
        if (!session) throw new Error('pas de session après l’installation');
        return { stockage: await contexte.storageState({ indexedDB: true }), session };
      } finally {
        await contexte.close();
      }
    })();
    // A failed set-up is tried again by the next scenario rather than failing all of them.
    promesse.catch(() => installations.delete(url));
    installations.set(url, promesse);
  }
  return promesse;
}

/** A new page in its own context, on the dashboard of a device whose owner ("proprietaire",
 *  PIN_TEST) is signed in. */
export async function pageConnectee(navigateur: Browser, url: string, taille: Taille = ORDINATEUR): Promise<Page> {
  const { stockage, session } = await installation(navigateur, url);
  const contexte = await navigateur.newContext({ viewport: taille, locale: 'fr-FR', storageState: stockage });
  await contexte.addInitScript((uid: string) => {
    // Only at the tab's first load: a lock or a sign-out stays what it is across reloads.
    if (sessionStorage.getItem('korval-e2e-session-posee')) return;
    sessionStorage.setItem('korval-e2e-session-posee', '1');
    sessionStorage.setItem('korval-session-uid', uid);
  }, session);
  const page = await contexte.newPage();
  await page.goto(url);
  await attendreTableauDeBord(page);
  return page;
}

export async function verrouiller(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
}
