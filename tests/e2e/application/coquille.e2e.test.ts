// The shell in a plain browser: first start, set-up draft, dashboard, layouts per display.
import { describe, expect, it } from 'vitest';
import { MODULES } from '../../../client/model/catalogue';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import {
  attendreTableauDeBord,
  creerProprietaireViaEcran,
  nouvellePage,
  ORDINATEUR,
  TABLETTE,
  TELEPHONE,
} from '../outils/application';

const env = environnementNavigateur();

describe('mises en page', () => {
  it.each([
    ['telephone', TELEPHONE],
    ['tablette', TABLETTE],
    ['ordinateur', ORDINATEUR],
  ] as const)('%s : installation, tableau de bord, menus', async (nom, taille) => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, taille);
    await page.getByText("Initialisation de l'appareil maître").waitFor();
    await capturer(page, `${nom}-installation`);
    await creerProprietaireViaEcran(page);
    const total = page.getByTestId('total-enregistrements');
    expect(await total.textContent()).toBe('0');
    await capturer(page, `${nom}-tableau-de-bord`);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
    // Three examples in each of the five modules, each module's count on its quick-access card.
    await expect.poll(() => total.textContent()).toBe('15');
    expect(await page.locator('.korval-acces-module .korval-badge').allTextContents()).toEqual(MODULES.map(() => '3'));
    await capturer(page, `${nom}-tableau-de-bord-exemples`);
    // Each drawer is captured once drawn, and gone before the next step.
    if (nom !== 'ordinateur') {
      const tiroir = page.getByRole('region', { name: 'Menu principal' });
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await tiroir.waitFor();
      for (const m of MODULES) expect(await tiroir.getByRole('button', { name: m.nom }).count()).toBe(1);
      expect(await tiroir.locator('[aria-current="page"]').textContent()).toContain('Tableau de bord');
      await capturer(page, `${nom}-tiroir-modules`);
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await tiroir.waitFor({ state: 'detached' });
    }
    if (nom === 'telephone') {
      const tiroir = page.getByRole('region', { name: 'Plus' });
      await page.getByRole('button', { name: 'Plus' }).click();
      await tiroir.waitFor();
      // The bottom bar holds the first three modules; the drawer the other two.
      for (const m of MODULES.slice(3)) expect(await tiroir.getByRole('button', { name: m.nom }).count()).toBe(1);
      await capturer(page, `${nom}-tiroir-plus`);
      await page.getByRole('button', { name: 'Plus' }).click();
      await tiroir.waitFor({ state: 'detached' });
    }
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
    await expect.poll(() => page.getByLabel('Compte *').inputValue()).toBe('proprietaire');
    expect(await page.getByRole('heading', { name: /^Tableau de bord/ }).count()).toBe(0);
    await capturer(page, `${nom}-verrouillage`);
    await page.context().close();
  });
});

describe('hauteurs et marges par classe d’affichage', () => {
  // Header, bars and the room kept at the bottom of the shell, on the dashboard then on a
  // screen without the bottom bar (help). null: the piece is not shown; the portrait phone's
  // bottom bar has no fixed height.
  it.each([
    [
      'téléphone',
      { width: 375, height: 812 },
      false,
      { entete: 56, bas: expect.any(Number), fondApp: 88, fondPrincipal: 28, contexte: 48 },
      88,
    ],
    [
      'téléphone de côté',
      { width: 800, height: 400 },
      true,
      { entete: 48, bas: 50, fondApp: 0, fondPrincipal: 14, contexte: 42 },
      0,
    ],
    [
      'tablette étroite',
      { width: 700, height: 900 },
      false,
      { entete: 56, bas: null, fondApp: 88, fondPrincipal: 28, contexte: null },
      88,
    ],
    [
      'ordinateur',
      { width: 1366, height: 900 },
      false,
      { entete: 64, bas: null, fondApp: 0, fondPrincipal: 24, contexte: null },
      0,
    ],
  ] as const)('%s', async (_, viewport, tactile, attendu, fondAppAide) => {
    const contexte = await env.navigateur.newContext({
      viewport,
      hasTouch: tactile,
      isMobile: tactile,
      locale: 'fr-FR',
    });
    const page = await contexte.newPage();
    await page.goto(env.serveur.url);
    await creerProprietaireViaEcran(page);
    const mesurer = () =>
      page.evaluate(() => {
        const hauteur = (s: string) => {
          const e = document.querySelector(s);
          return e ? Math.round(e.getBoundingClientRect().height * 10) / 10 : null;
        };
        const fond = (s: string) => parseFloat(getComputedStyle(document.querySelector(s)!).paddingBottom);
        return {
          entete: hauteur('.korval-entete'),
          bas: hauteur('.korval-barre-inferieure'),
          fondApp: fond('.korval-app'),
          fondPrincipal: fond('.korval-principal'),
        };
      });
    const { contexte: _c, ...surAccueil } = attendu;
    expect(await mesurer()).toEqual(surAccueil);
    await page.getByRole('button', { name: 'Guide interactif' }).click();
    await page.getByRole('heading', { name: /^Aide interactive hors ligne/ }).waitFor();
    expect(
      await page.evaluate(
        () => document.querySelector('.korval-barre-contextuelle')?.getBoundingClientRect().height ?? null,
      ),
    ).toBe(attendu.contexte);
    expect(
      await page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('.korval-app')!).paddingBottom)),
    ).toBe(fondAppAide);
    await contexte.close();
  });

  it('téléphone : clavier ouvert, la barre du bas disparaît et la marge du bas tombe à 12 px', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, TELEPHONE);
    await creerProprietaireViaEcran(page);
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button').first().click();
    await page.locator('main input[type="search"], main input[type="text"]').first().focus();
    await expect
      .poll(() => page.evaluate(() => document.documentElement.classList.contains('korval-kb-open')))
      .toBe(true);
    expect(await page.locator('.korval-barre-inferieure').count()).toBe(0);
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('.korval-app')!).paddingBottom)).toBe(
      '12px',
    );
    await page.context().close();
  });
});

describe('premier démarrage', () => {
  it('ouvre le tableau de bord après l’installation', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url);
    await creerProprietaireViaEcran(page);
    await attendreTableauDeBord(page);
    expect(await page.title()).toBe('KORVAL Santelia Pro — Application hors ligne KORVAL');
    await page.context().close();
  });
});

describe('petits écrans et appareils secondaires', () => {
  it('à 320 px, le nom de l’application est ajusté à sa boîte', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, { width: 320, height: 640 });
    await creerProprietaireViaEcran(page);
    const titre = page.locator('.korval-entete h1');
    const mesurer = () =>
      titre.evaluate((e) => ({
        tient: e.scrollWidth <= e.clientWidth && e.getClientRects()[0]!.width >= 40,
        taille: parseFloat(getComputedStyle(e).fontSize),
      }));
    // The fit is made after the title is drawn: wait for it before reading the size.
    await expect.poll(async () => (await mesurer()).tient).toBe(true);
    const mesure = await mesurer();
    expect(mesure.tient).toBe(true);
    expect(mesure.taille).toBeLessThanOrEqual(16.5);
    expect(mesure.taille).toBeGreaterThanOrEqual(10);
    await capturer(page, 'telephone-320-tableau-de-bord');
    await page.setViewportSize({ width: 1100, height: 800 });
    await page.getByRole('button', { name: 'Masquer menu' }).waitFor();
    await expect.poll(() => titre.evaluate((e) => e.style.fontSize)).toBe('');
    await page.context().close();
  });

  // With an invitation in the address, what decides is the host information route: a refusal
  // means a host that is not answering for the team yet (join screen), an ordinary web page
  // means no LAN host at all (the principal's own set-up).
  it.each([
    {
      cas: 'hôte qui refuse',
      statut: 404,
      attendu: "Rejoindre l'équipe",
      absent: "Initialisation de l'appareil maître",
    },
    {
      cas: 'simple serveur de pages',
      statut: 0,
      attendu: "Initialisation de l'appareil maître",
      absent: "Rejoindre l'équipe",
    },
  ])('une page d’invitation ($cas) ouvre l’écran prévu', async ({ statut, attendu, absent }) => {
    const contexte = await env.navigateur.newContext({ viewport: TELEPHONE, locale: 'fr-FR' });
    const page = await contexte.newPage();
    if (statut) await page.route('**/api/wifi/info', (route) => route.fulfill({ status: statut, body: '' }));
    await page.goto(`${env.serveur.url}/?invite=123456`);
    await page.getByText(attendu, { exact: true }).first().waitFor();
    expect(await page.getByText(absent, { exact: true }).count()).toBe(0);
    await contexte.close();
  });
});
