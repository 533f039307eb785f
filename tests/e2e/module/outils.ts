// Steps shared by the module-screen scenarios: opening a module through the shell's own
// menus, and setting up or reading state straight in the page's IndexedDB where the screen
// is not what is under test.
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { genererSel, hacherSecret, NOM_BASE } from '../../../client/store';

export async function ouvrirModule(page: Page, moduleId: string, telephone = false): Promise<void> {
  const m = moduleParId(moduleId);
  if (!telephone) {
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: m.nom }).click();
  } else if (['module1', 'module2', 'module3'].includes(moduleId)) {
    await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: m.nomCourt }).click();
  } else {
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    await page.getByRole('region', { name: 'Plus' }).getByRole('button', { name: m.nom }).click();
  }
  await page.locator(`section[aria-label="${m.nom}"]`).waitFor();
  await page.locator('.korval-chargement').waitFor({ state: 'detached' });
}

/** Opens the dashboard then the module again: the screen reads its table afresh. */
export async function rouvrirModule(page: Page, moduleId: string): Promise<void> {
  await page
    .getByRole('navigation', { name: 'Navigation principale' })
    .getByRole('button', { name: 'Accueil', exact: true })
    .click();
  await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
  await ouvrirModule(page, moduleId);
}

/** Waits until the screen's message bar reads exactly this text. */
export async function attendreMessage(page: Page, texte: string): Promise<void> {
  await page.locator('.korval-ecran-module > .korval-message').getByText(texte, { exact: true }).waitFor();
}

/** Writes records with their envelope straight into a module table. */
export async function insererFiches(page: Page, table: string, fiches: Fiche[], enveloppe = true): Promise<string[]> {
  return page.evaluate(
    async ({ base, table, fiches, enveloppe }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const tx = db.transaction(table, 'readwrite');
      const ids: string[] = [];
      fiches.forEach((f, i) => {
        const instant = new Date(Date.now() - (fiches.length - i) * 1000).toISOString();
        const id = (f.id as string) ?? crypto.randomUUID();
        ids.push(id);
        const systeme = enveloppe
          ? {
              op_uuid: crypto.randomUUID(),
              cree_le: instant,
              modifie_le: instant,
              version_enregistrement: 1,
              est_exemple: false,
              est_formation: false,
            }
          : {};
        tx.objectStore(table).put({ ...systeme, ...f, id });
      });
      await new Promise((ok, ko) => {
        tx.oncomplete = ok;
        tx.onerror = () => ko(tx.error);
      });
      db.close();
      // Written behind the store's back: tell it, as any direct writer must.
      new BroadcastChannel('korval-tables').postMessage({ table });
      return ids;
    },
    { base: NOM_BASE, table, fiches, enveloppe },
  );
}

export async function lireTable<T = Fiche>(page: Page, table: string): Promise<T[]> {
  return page.evaluate(
    async ({ base, table }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const tout = await new Promise<unknown[]>((ok, ko) => {
        const r = db.transaction(table).objectStore(table).getAll();
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      db.close();
      return tout as never;
    },
    { base: NOM_BASE, table },
  );
}

export interface EntreeJournalLue {
  action: string;
  cible: string;
  details: string;
  utilisateur: string;
}

export const lireJournal = (page: Page) => lireTable<EntreeJournalLue>(page, 'journal');

/** Adds an account of the given role (PIN hashed as the store does) to the device. */
export async function ajouterCompte(page: Page, identifiant: string, role: string, pin: string): Promise<void> {
  const sel = genererSel();
  const hash = await hacherSecret(pin, sel);
  await insererFiches(
    page,
    'comptes',
    [
      {
        id: `compte-${identifiant}`,
        identifiant,
        nom_affiche: identifiant,
        nom_complet: identifiant,
        role,
        sel_hex: sel,
        pin_hash_hex: hash,
        actif: true,
        premier_acces: false,
        cree_le: new Date().toISOString(),
      },
    ],
    false,
  );
}

export const ligne = (page: Page) => page.locator('.korval-liste tbody tr[data-id]');
export const messageEcran = (page: Page) => page.locator('.korval-ecran-module > .korval-message span');
export const compteur = (page: Page) => page.locator('.korval-module-compteur');
