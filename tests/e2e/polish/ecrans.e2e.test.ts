// The record sheet, the phone bars, the set-up screen's PIN message, the phone menu drawers and
// the help, as a first-day user meets them.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import { environnementNavigateur } from '../outils/environnement';
import { nouvellePage, pageConnectee, TELEPHONE, type Taille } from '../outils/application';
import { attendreMessage, insererFiches, ligne, ouvrirModule } from '../module/outils';
import { CONSULTATIONS, PATIENTS } from './donnees';

const env = environnementNavigateur();
const BUREAU: Taille = { width: 1200, height: 800 };

/** Left edge of the first character of `mot` inside an element's text, and the element's own. */
const debutDuMot = (el: Locator, mot: string) =>
  el.evaluate((e, m) => {
    const texte = e.firstChild as Text;
    const r = document.createRange();
    const i = texte.data.indexOf(m);
    r.setStart(texte, i);
    r.setEnd(texte, i + 1);
    return { mot: Math.round(r.getBoundingClientRect().left), bord: Math.round(e.getBoundingClientRect().left) };
  }, mot);

/** Number of lines a one-node text takes. */
const lignesDe = (el: Locator) =>
  el.evaluate((e) => {
    const r = document.createRange();
    r.selectNodeContents(e);
    return new Set([...r.getClientRects()].map((c) => Math.round(c.top))).size;
  });

describe('fiche détaillée', () => {
  it('une ordonnance tapée sur deux lignes s’affiche sur deux lignes, sur toute la largeur', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, BUREAU);
    await insererFiches(page, moduleParId('module2').table, CONSULTATIONS.slice(0, 1));
    await ouvrirModule(page, 'module2');
    await ligne(page).first().getByRole('button', { name: 'Ouvrir' }).click();
    const item = page.locator('.korval-fiche-item[data-cle="prescription"]');
    await item.waitFor();
    const valeur = item.locator('dd');
    const { mot, bord } = await debutDuMot(valeur, 'Amoxicilline');
    expect(mot).toBe(bord);
    expect(await lignesDe(valeur)).toBe(2);
    const [largeurItem, largeurGrille] = await Promise.all([
      item.evaluate((e) => e.getBoundingClientRect().width),
      page.locator('.korval-fiche-grille').evaluate((e) => e.getBoundingClientRect().width),
    ]);
    expect(Math.round(largeurItem)).toBe(Math.round(largeurGrille));
  });
});

describe('barres sur téléphone', () => {
  const titreEntier = (page: Page) =>
    page
      .locator('.korval-barre-contexte-titre')
      .evaluate((e) => e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight + 1);

  it('titre entier, un seul « Fermer » sur la fiche, numéros d’un seul tenant', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    await insererFiches(page, moduleParId('module1').table, PATIENTS.slice(1, 2));
    await ouvrirModule(page, 'module1', true);
    await page.getByRole('button', { name: 'Ajouter Dossier patient' }).click();
    await page.locator('.korval-formulaire').waitFor();
    expect(await titreEntier(page)).toBe(true);
    await page.locator('#champ-module1-nom_complet').fill('Awa Ndiaye Koné');
    await page.locator('#champ-module1-telephone').fill('+242 06 512 34 78');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    await page.locator('.korval-liste tbody tr[data-id] td', { hasText: 'DOS-2026-1043' }).click();
    await page.locator('.korval-fiche').waitFor();
    expect(await titreEntier(page)).toBe(true);
    const fermer = await page
      .getByRole('button')
      .evaluateAll((boutons) =>
        boutons.filter((b) => b.textContent?.trim() === 'Fermer' && (b as HTMLElement).offsetParent !== null),
      );
    expect(fermer.length).toBe(1);
    for (const cle of ['numero_dossier', 'telephone'])
      expect({ cle, lignes: await lignesDe(page.locator(`.korval-fiche-item[data-cle="${cle}"] dd`)) }).toEqual({
        cle,
        lignes: 1,
      });
  });
});

describe('écran d’initialisation', () => {
  it('le message du code PIN ne pousse pas les boutons, part une fois le code valide et ne suit pas à l’étape 2', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, BUREAU);
    const pin = page.getByLabel('Code PIN personnel (6 chiffres) *');
    const creer = page.getByRole('button', { name: 'Créer le compte et démarrer' });
    const message = page.getByText('Le code PIN doit comporter exactement 6 chiffres.', { exact: true });
    const hautBoutons = () => creer.evaluate((b) => Math.round(b.getBoundingClientRect().top));
    const avant = await hautBoutons();
    await pin.fill('123');
    await creer.click();
    await message.waitFor();
    expect(await hautBoutons()).toBe(avant);
    await pin.pressSequentially('456');
    await message.waitFor({ state: 'detached' });
    await pin.fill('12');
    await creer.click();
    await message.waitFor();
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await page.getByLabel('Nom de votre structure').waitFor();
    expect(await message.count()).toBe(0);
  });
});

describe('tiroirs du téléphone', () => {
  it('le focus entre dans le tiroir ouvert, Échap le ferme où que soit le focus et rend le focus au bouton', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    const menu = page.getByRole('button', { name: 'Menu principal' });
    const tiroir = page.getByRole('region', { name: 'Menu principal' });
    await menu.click();
    await tiroir.waitFor();
    await expect.poll(() => tiroir.evaluate((t) => t.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await tiroir.waitFor({ state: 'detached' });
    await expect.poll(() => menu.evaluate((b) => b === document.activeElement)).toBe(true);
    // Focus left outside the drawer (on the page itself): Escape still closes it.
    await menu.click();
    await tiroir.waitFor();
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Escape');
    await tiroir.waitFor({ state: 'detached' });
    const plus = page.getByRole('button', { name: 'Plus', exact: true });
    await plus.click();
    const tiroirPlus = page.getByRole('region', { name: 'Plus' });
    await expect.poll(() => tiroirPlus.evaluate((t) => t.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await tiroirPlus.waitFor({ state: 'detached' });
    await expect.poll(() => plus.evaluate((b) => b === document.activeElement)).toBe(true);
  });
});

describe('aide', () => {
  it('chaque action que l’aide nomme existe dans le module', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, BUREAU);
    await insererFiches(page, moduleParId('module2').table, CONSULTATIONS.slice(0, 1));
    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: 'Aide', exact: true })
      .click();
    await page.getByRole('button', { name: 'Consult.' }).click();
    const etapes = await page.locator('.korval-etapes-aide strong').allTextContents();
    expect(etapes).toEqual(
      expect.arrayContaining(['« + »', 'Ouvrir', 'Aperçu A4', 'Imprimer', 'Exporter en PDF', 'Fiche vierge', 'CSV']),
    );
    await page.getByRole('button', { name: 'Ouvrir Consultations et ordonnances' }).click();
    await page.locator('.korval-chargement').waitFor({ state: 'detached' });
    for (const nom of ['Ajouter Consultation', 'CSV', 'Importer CSV', 'Aperçu', 'Fiche vierge'])
      await page.getByRole('button', { name: nom, exact: true }).first().waitFor();
    await ligne(page).first().getByRole('button', { name: 'Ouvrir' }).click();
    for (const nom of ['Modifier', 'WhatsApp', 'Aperçu', 'Imprimer', 'Exporter PDF'])
      await page.getByRole('button', { name: nom, exact: true }).first().waitFor();
  });
});
