// Back stack, drawers, the unsaved-changes window, themes and the screens of the shell.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import {
  attendreTableauDeBord,
  creerProprietaireViaEcran,
  deverrouiller,
  nouvellePage,
  ORDINATEUR,
  TABLETTE,
  TELEPHONE,
  verrouiller,
} from '../outils/application';

const env = environnementNavigateur();

const retourSysteme = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
const titreEcran = (page: Page) => page.locator('main h2').first().textContent();
const ecranModule = (page: Page, nom: string) => page.locator(`section[aria-label="${nom}"]`).waitFor();

describe('pile de retour', () => {
  it('tablette : accueil → Patients → Paramètres → retour → retour, puis rien', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, TABLETTE);
    await creerProprietaireViaEcran(page);
    expect(await page.getByRole('button', { name: 'Retour' }).count()).toBe(0);
    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: 'Patients' })
      .click();
    await ecranModule(page, 'Patients et dossiers');
    await page.getByRole('button', { name: 'Paramètres' }).click();
    await page.getByRole('heading', { name: 'Paramètres' }).waitFor();
    await page.getByRole('button', { name: 'Retour', exact: true }).click();
    await ecranModule(page, 'Patients et dossiers');
    await page.getByRole('button', { name: 'Retour', exact: true }).click();
    await attendreTableauDeBord(page);
    await retourSysteme(page);
    await attendreTableauDeBord(page);
    expect(await page.getByRole('button', { name: 'Retour', exact: true }).count()).toBe(0);
    await page.context().close();
  });

  it('téléphone : le retour ferme d’abord le tiroir « Plus », puis la barre contextuelle ramène en arrière', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, TELEPHONE);
    await creerProprietaireViaEcran(page);
    await page.getByRole('button', { name: 'Plus' }).click();
    const plus = page.getByRole('region', { name: 'Plus' });
    await plus.getByRole('button', { name: 'Aide' }).click();
    await page.getByRole('heading', { name: /^Aide interactive hors ligne/ }).waitFor();
    await expect.poll(() => plus.count()).toBe(0);
    await expect.poll(() => page.locator('.korval-barre-inferieure').count()).toBe(0);
    await expect.poll(() => page.locator('.korval-barre-contextuelle h2').textContent()).toBe('Aide interactive');
    await capturer(page, 'telephone-aide');

    await page.locator('.korval-barre-contextuelle').getByRole('button', { name: 'Accueil' }).click();
    await attendreTableauDeBord(page);
    await page.getByRole('button', { name: 'Plus' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'Plus' }).getAttribute('aria-expanded')).toBe('true');
    await plus.waitFor();
    await retourSysteme(page);
    await expect.poll(() => plus.count()).toBe(0);
    await attendreTableauDeBord(page);

    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: 'Patients' }).click();
    await ecranModule(page, 'Patients et dossiers');
    await page.getByRole('button', { name: 'Ajouter Dossier patient' }).click();
    await page.locator('#champ-module1-nom_complet').waitFor();
    await expect.poll(() => page.locator('.korval-barre-inferieure').count()).toBe(0);
    await retourSysteme(page);
    await page.getByRole('button', { name: 'Ajouter Dossier patient' }).waitFor();
    await expect.poll(() => page.locator('.korval-barre-inferieure').count()).toBe(1);
    await retourSysteme(page);
    await attendreTableauDeBord(page);
    await page.context().close();
  });
});

describe('fenêtre des modifications non enregistrées', () => {
  it('retient la navigation ; « Continuer la saisie » et Échap restent ; « Quitter sans enregistrer » part', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, ORDINATEUR);
    await creerProprietaireViaEcran(page);
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    await laterale.getByRole('button', { name: 'Patients et dossiers' }).click();
    await page.getByRole('button', { name: 'Ajouter Dossier patient' }).click();
    const nom = page.locator('#champ-module1-nom_complet');
    await nom.fill('Mme Okemba');

    await laterale.getByRole('button', { name: 'Consultations et ordonnances' }).click();
    const fenetre = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await fenetre.waitFor();
    await expect.poll(() => fenetre.getByRole('heading').textContent()).toBe('Modifications non enregistrées');
    await capturer(page, 'ordinateur-garde');
    await fenetre.getByRole('button', { name: 'Continuer la saisie' }).click();
    await expect.poll(() => fenetre.count()).toBe(0);
    expect(await nom.inputValue()).toBe('Mme Okemba');

    await laterale.getByRole('button', { name: 'Aide' }).click();
    await fenetre.waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => fenetre.count()).toBe(0);
    expect(await nom.inputValue()).toBe('Mme Okemba');

    await laterale.getByRole('button', { name: 'Consultations et ordonnances' }).click();
    await fenetre.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await ecranModule(page, 'Consultations et ordonnances');
    // The stack holds the form's module: back returns to Patients, without the window.
    await retourSysteme(page);
    await ecranModule(page, 'Patients et dossiers');
    expect(await fenetre.count()).toBe(0);
    await page.context().close();
  });
});

describe('thème', () => {
  it('le thème sombre survit au rechargement et au verrouillage, et blanchit les icônes', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, ORDINATEUR);
    await creerProprietaireViaEcran(page);
    const theme = () => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
    await expect.poll(theme).toBe('clair');
    await page.getByRole('button', { name: 'Changer de thème' }).click();
    await expect.poll(theme).toBe('sombre');
    const filtre = () =>
      page
        .locator('.korval-entete .korval-icone')
        .first()
        .evaluate((e) => getComputedStyle(e).filter);
    await expect.poll(filtre).toContain('invert(0.95)');
    await page.reload();
    await attendreTableauDeBord(page);
    await expect.poll(theme).toBe('sombre');
    await capturer(page, 'ordinateur-sombre');
    await verrouiller(page);
    await expect.poll(theme).toBe('sombre');
    await deverrouiller(page);
    await expect.poll(theme).toBe('sombre');
    const id = await page.evaluate(() => sessionStorage.getItem('korval-session-uid'));
    await expect.poll(() => page.evaluate((i) => localStorage.getItem(`korval-theme-${i}`), id)).toBe('sombre');

    await page.getByRole('button', { name: 'Masquer menu' }).click();
    await expect.poll(() => page.getByRole('navigation', { name: 'Navigation principale' }).count()).toBe(0);
    await page.getByRole('button', { name: 'Afficher menu' }).click();
    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: 'À propos' })
      .click();
    await page.getByRole('heading', { name: 'À propos — KORVAL Santelia Pro' }).waitFor();
    await capturer(page, 'ordinateur-apropos-sombre');
    await page.context().close();
  });
});

describe('écrans', () => {
  it.each([
    ['telephone', TELEPHONE],
    ['ordinateur', ORDINATEUR],
  ] as const)('%s : journal, aide, à propos, écrans à venir', async (nom, taille) => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, taille);
    await creerProprietaireViaEcran(page);
    const ouvrir = async (libelle: string) => {
      if (nom === 'telephone') {
        await page.getByRole('button', { name: 'Menu principal' }).click();
        await page.getByRole('region', { name: 'Menu principal' }).getByRole('button', { name: libelle }).click();
      } else {
        await page
          .getByRole('navigation', { name: 'Navigation principale' })
          .getByRole('button', { name: libelle })
          .click();
      }
    };
    await ouvrir(nom === 'telephone' ? 'Journal SHA-256' : 'Audit');
    await page.getByRole('heading', { name: "Journal d'audit chaîné (SHA-256)" }).waitFor();
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
    await capturer(page, `${nom}-journal`);

    await ouvrir(nom === 'telephone' ? 'Aide interactive' : 'Aide');
    await page.getByRole('button', { name: 'Caisse', exact: true }).click();
    await page.getByRole('heading', { name: 'Module : Facturation et caisse' }).waitFor();
    await capturer(page, `${nom}-aide-module`);
    await page.getByRole('button', { name: 'Ouvrir Facturation et caisse' }).click();
    await ecranModule(page, 'Facturation et caisse');

    await ouvrir('À propos');
    await page.getByText('Version publique 1.2.1').waitFor();
    await capturer(page, `${nom}-apropos`);

    await ouvrir('Formation');
    await expect.poll(() => titreEcran(page)).toBe('Formation officielle — KORVAL Santelia Pro');
    if (nom === 'telephone') {
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await page
        .getByRole('region', { name: 'Menu principal' })
        .getByRole('button', { name: 'Tableau de bord' })
        .click();
    } else {
      await page
        .getByRole('navigation', { name: 'Navigation principale' })
        .getByRole('button', { name: 'Accueil', exact: true })
        .click();
    }
    await attendreTableauDeBord(page);
    await retourSysteme(page);
    await attendreTableauDeBord(page);
    await page.context().close();
  });
});

describe('clavier', () => {
  it('chaque commande du tableau de bord se rejoint à la tabulation, avec un anneau de focus', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, ORDINATEUR);
    await creerProprietaireViaEcran(page);
    const atteints = new Set<string>();
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press('Tab');
      const info = await page.evaluate(() => {
        const e = document.activeElement as HTMLElement;
        if (e === document.body) return null;
        const style = getComputedStyle(e);
        return {
          nom: e.getAttribute('aria-label') ?? e.textContent?.trim() ?? '',
          contour: style.outlineStyle + ' ' + style.outlineWidth,
        };
      });
      if (!info) break;
      atteints.add(info.nom);
      expect(info.contour).toBe('solid 2px');
    }
    for (const nom of [
      'Masquer menu',
      'Changer de thème',
      'Paramètres',
      'Verrouiller la session',
      'Guide interactif',
      'Accueil',
      'Facturation et caisse',
    ])
      expect([...atteints].some((n) => n.includes(nom))).toBe(true);
    await page.context().close();
  });
});
