// The records table as a receptionist meets it on the desktop window's default size and on a
// wider screen: no column hidden under the pinned "Actions", a table that shows it scrolls and
// scrolls by keyboard, columns that fit when their texts allow, and nothing moving under the
// pointer when a row is ticked or another module is opened.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import { environnementNavigateur } from '../outils/environnement';
import { ORDINATEUR, pageConnectee, type Taille } from '../outils/application';
import { insererFiches, ligne, ouvrirModule } from '../module/outils';
import { DONNEES } from './donnees';

const env = environnementNavigateur();
const BUREAU: Taille = { width: 1200, height: 800 };
const MODULES_LISTES = ['module1', 'module2', 'module4', 'module5'];

async function pageAvecDonnees(taille: Taille): Promise<Page> {
  const page = await pageConnectee(env.navigateur, env.serveur.url, taille);
  for (const id of MODULES_LISTES) await insererFiches(page, moduleParId(id).table, DONNEES[id]!);
  return page;
}

/** Scrolled to its end, what of each header and cell lies under the pinned column (px). */
const recouvrements = (page: Page) =>
  page.locator('.korval-liste-cadre').evaluate((cadre) => {
    cadre.scrollLeft = cadre.scrollWidth;
    const epingle = cadre.querySelector('thead th.actions')!.getBoundingClientRect().left;
    const cellules = [...cadre.querySelectorAll('thead th, tbody tr[data-id] td')].filter(
      (c) => !c.classList.contains('actions'),
    );
    return cellules
      .map((c) => ({ texte: c.textContent, depasse: Math.round(c.getBoundingClientRect().right - epingle) }))
      .filter((c) => c.depasse > 0);
  });

/** Status badges whose text is cut (by their cell or by their own width). */
const badgesCoupes = (page: Page) =>
  page.locator('.korval-liste-cadre').evaluate((cadre) =>
    [...cadre.querySelectorAll('tbody .korval-badge:not(.korval-exemple)')]
      .filter((b) => {
        const r = b.getBoundingClientRect();
        const td = b.closest('td')!.getBoundingClientRect();
        return b.scrollWidth > b.clientWidth + 1 || r.left < td.left - 0.5 || r.right > td.right + 0.5;
      })
      .map((b) => b.textContent),
  );

const deborde = (page: Page) => page.locator('.korval-liste-cadre').evaluate((c) => c.scrollWidth - c.clientWidth);

describe('colonnes de la liste', () => {
  it.each([
    ['fenêtre de bureau 1200 × 800', BUREAU, ['module1', 'module4', 'module5']],
    ['écran 1366 × 900', ORDINATEUR, MODULES_LISTES],
  ])(
    '%s : aucune colonne sous « Actions », badges entiers, tout tient sans défilement quand les textes le permettent',
    async (_nom, taille, sansDefilement) => {
      const page = await pageAvecDonnees(taille);
      for (const id of MODULES_LISTES) {
        await ouvrirModule(page, id);
        await expect.poll(() => ligne(page).count()).toBe(DONNEES[id]!.length);
        expect({ id, recouvrements: await recouvrements(page) }).toEqual({ id, recouvrements: [] });
        expect({ id, coupes: await badgesCoupes(page) }).toEqual({ id, coupes: [] });
        if (sansDefilement.includes(id)) expect({ id, deborde: await deborde(page) }).toEqual({ id, deborde: 0 });
      }
    },
  );

  it('une table plus large que son cadre le montre et défile au clavier', async () => {
    const page = await pageAvecDonnees(BUREAU);
    await ouvrirModule(page, 'module2');
    const cadre = page.locator('.korval-liste-cadre');
    expect(await deborde(page)).toBeGreaterThan(0);
    // An edge shadow on the pinned column tells there is more to the right…
    await expect.poll(() => cadre.evaluate((c) => c.classList.contains('suite'))).toBe(true);
    const ombre = () =>
      page
        .locator('.korval-liste tbody td.actions')
        .first()
        .evaluate((td) => getComputedStyle(td).boxShadow);
    const avecSuite = await ombre();
    // …the frame takes the focus and the arrow keys scroll it…
    await cadre.focus();
    for (let i = 0; i < 12; i++) await page.keyboard.press('ArrowRight');
    await expect.poll(() => cadre.evaluate((c) => c.scrollLeft)).toBeGreaterThan(0);
    await page.keyboard.press('End');
    await cadre.evaluate((c) => (c.scrollLeft = c.scrollWidth));
    // …and at the end there is nothing left to hint at.
    await expect.poll(() => cadre.evaluate((c) => c.classList.contains('suite'))).toBe(false);
    expect(await ombre()).not.toBe(avecSuite);
  });
});

describe('rien ne bouge sous le pointeur', () => {
  it('cocher une ligne ne déplace pas les lignes', async () => {
    const page = await pageAvecDonnees(BUREAU);
    await ouvrirModule(page, 'module4');
    const hautDeuxieme = () =>
      ligne(page)
        .nth(1)
        .evaluate((l) => Math.round(l.getBoundingClientRect().top));
    const avant = await hautDeuxieme();
    await ligne(page).first().locator('input[type=checkbox]').click();
    await page.locator('.korval-barre-selection').getByText('1 sélectionné(s)', { exact: true }).waitFor();
    expect(await hautDeuxieme()).toBe(avant);
    // The second click lands on the row it aimed at.
    await ligne(page).nth(1).locator('input[type=checkbox]').click();
    await page.locator('.korval-barre-selection').getByText('2 sélectionné(s)', { exact: true }).waitFor();
    expect(await hautDeuxieme()).toBe(avant);
  });

  it('l’entrée active de la barre latérale garde la hauteur de ses voisines', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, BUREAU);
    const barre = page.getByRole('navigation', { name: 'Navigation principale' });
    const hauteurs = () =>
      barre.evaluate((nav) => [...nav.querySelectorAll('.korval-entree')].map((e) => e.getBoundingClientRect().height));
    const reference = await hauteurs();
    for (const m of ['module1', 'module2', 'module3', 'module4', 'module5']) {
      await ouvrirModule(page, m);
      expect({ m, hauteurs: await hauteurs() }).toEqual({ m, hauteurs: reference });
    }
  });
});
