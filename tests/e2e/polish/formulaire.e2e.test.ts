// The record form as a nurse or a cashier fills it on the first day: required stars and usable
// widths at the desktop window's size, a minus sign that is refused rather than dropped, date
// fields that start empty where today would be wrong, messages that stay with the view where
// they happened, and the quick-creation dialog's focus and date field.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import { dateDuJour } from '../../../client/model/dates';
import { environnementNavigateur } from '../outils/environnement';
import { ORDINATEUR, pageConnectee, type Taille } from '../outils/application';
import { attendreMessage, lireTable, messageEcran, ouvrirModule } from '../module/outils';

const env = environnementNavigateur();
const BUREAU: Taille = { width: 1200, height: 800 };
const champ = (p: Page, moduleId: string, cle: string) => p.locator(`#champ-${moduleId}-${cle}`);

async function nouveauFormulaire(page: Page, moduleId: string): Promise<void> {
  const m = moduleParId(moduleId);
  await ouvrirModule(page, moduleId);
  await page.getByRole('button', { name: `Ajouter ${m.objetCentral}` }).click();
  await page.locator('.korval-formulaire').waitFor();
}

describe('libellés et largeurs des champs', () => {
  it.each([
    ['fenêtre de bureau 1200 × 800', BUREAU],
    ['écran 1366 × 900', ORDINATEUR],
  ])('%s : l’étoile reste visible, le libellé entier en infobulle, aucun champ trop étroit', async (_nom, taille) => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, taille);
    for (const id of ['module1', 'module2', 'module3', 'module4', 'module5']) {
      await nouveauFormulaire(page, id);
      const releve = await page.locator('.korval-grille-champs').evaluate((grille) =>
        [...grille.querySelectorAll<HTMLElement>('.korval-champ')].map((c) => {
          const label = c.querySelector('label')!;
          const etoile = label.querySelector('.korval-obligatoire');
          const boite = label.getBoundingClientRect();
          const controle = c.querySelector('input, select, textarea')!;
          return {
            cle: c.dataset.cle,
            etoileCachee: etoile ? etoile.getBoundingClientRect().right > boite.right + 0.5 : false,
            infobulle: label.title,
            largeurControle: Math.round(controle.getBoundingClientRect().width),
          };
        }),
      );
      for (const r of releve) {
        const libelle = moduleParId(id).champs.find((c) => c.cle === r.cle)!.libelle;
        expect({ id, cle: r.cle, etoileCachee: r.etoileCachee }).toEqual({ id, cle: r.cle, etoileCachee: false });
        expect(r.infobulle.startsWith(`${libelle} — `)).toBe(true);
        expect({ id, cle: r.cle, etroit: r.largeurControle < 100 }).toEqual({ id, cle: r.cle, etroit: false });
      }
    }
  });
});

describe('saisie des nombres', () => {
  it('« -3 » tapé dans « Quantité en stock » reste affiché et le formulaire le refuse', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await nouveauFormulaire(page, 'module4');
    await champ(page, 'module4', 'designation').fill('Amoxicilline 500 mg');
    await champ(page, 'module4', 'seuil_alerte').pressSequentially('5');
    await champ(page, 'module4', 'prix_unitaire').pressSequentially('2500');
    const quantite = champ(page, 'module4', 'quantite_stock');
    await quantite.pressSequentially('-');
    expect(await quantite.inputValue()).toBe('-');
    await quantite.pressSequentially('3');
    expect(await quantite.inputValue()).toBe('-3');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page
      .locator('[data-cle="quantite_stock"] .korval-champ-erreur')
      .getByText('Le champ « Quantité en stock » ne peut pas être négatif.', { exact: true })
      .waitFor();
    expect(await quantite.inputValue()).toBe('-3');
    expect(await lireTable(page, moduleParId('module4').table)).toEqual([]);
  });
});

describe('dates par défaut d’une nouvelle fiche', () => {
  it.each([
    ['module1', 'date_naissance', ''],
    ['module4', 'date_peremption', ''],
    ['module2', 'date_consult', 'today'],
    ['module5', 'date_facture', 'today'],
  ])('%s : %s', async (moduleId, cle, attendu) => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await nouveauFormulaire(page, moduleId);
    expect(await champ(page, moduleId, cle).inputValue()).toBe(attendu === 'today' ? dateDuJour() : '');
  });
});

describe('messages', () => {
  it('« Enregistrement créé avec succès. » reste sur la liste et ne suit ni sur la fiche ni sur le formulaire', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await nouveauFormulaire(page, 'module4');
    await champ(page, 'module4', 'designation').fill('Amoxicilline 500 mg');
    await champ(page, 'module4', 'quantite_stock').fill('12');
    await champ(page, 'module4', 'seuil_alerte').fill('5');
    await champ(page, 'module4', 'prix_unitaire').fill('2500');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    await page.getByRole('button', { name: 'Ouvrir', exact: true }).first().click();
    await page.getByText(/^Version \d+$/).waitFor();
    expect(await messageEcran(page).count()).toBe(0);
    await page.getByRole('button', { name: 'Modifier', exact: true }).click();
    await page.getByRole('heading', { name: 'Modifier — Produit médical' }).waitFor();
    expect(await messageEcran(page).count()).toBe(0);
  });
});

describe('création rapide sur la fenêtre de bureau', () => {
  it('le premier champ prend le focus et la date se lit en entier', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, BUREAU);
    await nouveauFormulaire(page, 'module2');
    await page.getByRole('button', { name: 'Créer rapidement : Dossier patient' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Création rapide — Dossier patient' });
    await dialogue.waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('rapide-numero_dossier');
    const date = dialogue.locator('#rapide-date_naissance');
    await date.fill('13/12/2026');
    expect(await date.evaluate((e: HTMLInputElement) => e.scrollWidth <= e.clientWidth)).toBe(true);
  });
});
