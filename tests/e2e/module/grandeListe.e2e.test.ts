// A list large enough that the screen draws its head before the whole order is ready: the rows
// first drawn are the rows it keeps, and the count, the indicators, a sort and the end of the
// list come out as for any list. On the next start, the first screenful the database kept is
// drawn while the whole table is still being read: the same rows, never rows gone stale.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { creerVueTable, NOM_BASE } from '../../../client/store';
import { calculerIndicateurs, texteCompteur } from '../../../client/ui/module/listeModule';
import { listeOrdonnee } from '../../../client/ui/module/ordreEcran';
import type { Tri } from '../../../client/ui/module/triListe';
import { environnementNavigateur } from '../outils/environnement';
import { ORDINATEUR, pageConnectee } from '../outils/application';
import { compteur, insererFiches, ligne, lireTable, ouvrirModule } from './outils';

const env = environnementNavigateur();
const pharmacie = moduleParId('module4');
const N = 3000;

// Codes that repeat and differ only by case or accent, so that ties and collation both count.
const CODES = ['PRD-2026-0010', 'prd-2026-0002', 'Éther', 'ether', 'PRD-2026-0001', 'zinc'];
const fiches: Fiche[] = Array.from({ length: N }, (_, i) => ({
  code_produit: `${CODES[i % CODES.length]}${i % 7 === 0 ? '' : `-${i % 50}`}`,
  designation: `Produit ${(i * 7919) % 400}`,
  categorie: 'Antalgique',
  quantite_stock: (i * 31) % 90,
  seuil_alerte: 10,
  prix_unitaire: 100 + ((i * 13) % 500),
  valeur_stock: ((i * 31) % 90) * (100 + ((i * 13) % 500)),
  statut: i % 5 === 0 ? 'Stock bas' : 'Actif',
}));

const idsAttendus = (stockees: Fiche[], tri: Tri) =>
  listeOrdonnee(pharmacie, creerVueTable(stockees), tri).map((e) => String(e.fiche.id));

const idsAffiches = (page: Page) => ligne(page).evaluateAll((l) => l.map((e) => e.getAttribute('data-id') ?? ''));

/** The ids of the first rows the table ever shows, recorded from before the module opens. */
async function guetterPremieresLignes(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { premieresLignes?: string[] };
    const obs = new MutationObserver(() => {
      const ids = [...document.querySelectorAll('.korval-liste tbody tr[data-id]')].map((l) =>
        l.getAttribute('data-id'),
      );
      if (ids.length === 0) return;
      w.premieresLignes = ids as string[];
      obs.disconnect();
    });
    obs.observe(document.body, { childList: true, subtree: true });
  });
}

/** From the next load on, the whole reads of the pharmacy table answer only once released: a
 *  slow PC still reading it when the module opens. */
async function retenirLecturesEntieres(page: Page): Promise<void> {
  await page.addInitScript((table: string) => {
    const w = window as unknown as { relacherLecture?: () => void };
    const retenue = new Promise<void>((ok) => (w.relacherLecture = ok));
    const getAll = IDBObjectStore.prototype.getAll;
    IDBObjectStore.prototype.getAll = function (this: IDBObjectStore, ...args: Parameters<typeof getAll>) {
      const requete = getAll.apply(this, args);
      if (this.name !== table) return requete;
      const ecouter = requete.addEventListener.bind(requete);
      requete.addEventListener = ((type: string, f: EventListener, o?: AddEventListenerOptions) =>
        ecouter(type, (e) => void retenue.then(() => f.call(requete, e)), o)) as typeof requete.addEventListener;
      return requete;
    };
  }, pharmacie.table);
}

/** Whether the database keeps a first screenful for the pharmacy (written once the page idles). */
const premierEcranGarde = (page: Page) =>
  page.evaluate(
    async ({ base, cle }) => {
      const db = await new Promise<IDBDatabase>((ok, ko) => {
        const r = indexedDB.open(base);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const entree = await new Promise((ok) => {
        const r = db.transaction('meta').objectStore('meta').get(cle);
        r.onsuccess = () => ok(r.result);
      });
      db.close();
      return entree !== undefined;
    },
    { base: NOM_BASE, cle: `premier_ecran:${pharmacie.table}` },
  );

/** Restarts the page and opens the pharmacy while its whole read is held. */
async function redemarrerEtOuvrir(page: Page): Promise<void> {
  await page.reload();
  await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
  await guetterPremieresLignes(page);
  await page
    .getByRole('navigation', { name: 'Navigation principale' })
    .getByRole('button', { name: pharmacie.nom })
    .click();
  await page.locator(`section[aria-label="${pharmacie.nom}"]`).waitFor();
}

describe('liste de plusieurs milliers de fiches', () => {
  it('montre d’emblée les lignes qu’elle garde, puis le compte, les indicateurs, le tri et la fin de la liste', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await insererFiches(page, pharmacie.table, fiches);
    const stockees = await lireTable(page, pharmacie.table);
    const parDefaut = idsAttendus(stockees, pharmacie.triDefaut);

    await guetterPremieresLignes(page);
    await ouvrirModule(page, 'module4');
    await expect.poll(() => compteur(page).textContent()).toBe(texteCompteur(stockees, true));
    const premieres = await page.evaluate(() => (window as unknown as { premieresLignes: string[] }).premieresLignes);
    const affichees = await idsAffiches(page);
    expect(premieres).toEqual(affichees);
    expect(affichees).toEqual(parDefaut.slice(0, affichees.length));
    for (const { libelle, valeur } of calculerIndicateurs(pharmacie, stockees, 'FCFA'))
      await expect
        .poll(() =>
          page.locator('.korval-indicateur', { hasText: libelle }).locator('.korval-indicateur-valeur').textContent(),
        )
        .toBe(valeur);

    await page.getByRole('button', { name: /^Médicament ou consommable/ }).click();
    const parDesignation = idsAttendus(stockees, { colonne: 'designation', sens: 'asc' });
    await expect
      .poll(async () => {
        const ids = await idsAffiches(page);
        return ids.length > 0 && ids.every((id, i) => id === parDesignation[i]);
      })
      .toBe(true);

    // The end of the list is there once the whole order is: the last rows in their place.
    await page.locator('.korval-liste-cadre').evaluate((c) => (c.scrollTop = c.scrollHeight));
    await expect.poll(async () => (await idsAffiches(page)).slice(-3)).toEqual(parDesignation.slice(-3));
    await page.context().close();
  });

  it('au démarrage suivant, montre le premier écran gardé pendant la lecture, et jamais un premier écran périmé', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await insererFiches(page, pharmacie.table, fiches);
    await ouvrirModule(page, 'module4');
    await expect.poll(() => premierEcranGarde(page), { timeout: 30000 }).toBe(true);
    const stockees = await lireTable(page, pharmacie.table);
    const parDefaut = idsAttendus(stockees, pharmacie.triDefaut);

    await retenirLecturesEntieres(page);
    await redemarrerEtOuvrir(page);
    // Drawn and counted from what was kept, the whole table not read yet.
    await expect.poll(() => compteur(page).textContent()).toBe(texteCompteur(stockees, true));
    const gardees = await idsAffiches(page);
    expect(gardees.length).toBeGreaterThan(0);
    expect(gardees).toEqual(parDefaut.slice(0, gardees.length));
    await page.evaluate(() => (window as unknown as { relacherLecture: () => void }).relacherLecture());
    const { libelle, valeur } = calculerIndicateurs(pharmacie, stockees, 'FCFA')[0]!;
    await expect
      .poll(() =>
        page.locator('.korval-indicateur', { hasText: libelle }).locator('.korval-indicateur-valeur').textContent(),
      )
      .toBe(valeur);
    expect(await idsAffiches(page)).toEqual(gardees);

    // Written behind the store's back, as any direct writer does, then announced: the record
    // goes to the top of the list, and the count does not move.
    const [premier] = await insererFiches(page, pharmacie.table, [
      { ...stockees.find((f) => f.id === parDefaut[5])!, code_produit: 'ZZZ-0001' },
    ]);
    const apres = await lireTable(page, pharmacie.table);
    expect(idsAttendus(apres, pharmacie.triDefaut)[0]).toBe(premier);
    await redemarrerEtOuvrir(page);
    await page.locator('.korval-chargement').waitFor();
    expect(await idsAffiches(page)).toEqual([]);
    await page.evaluate(() => (window as unknown as { relacherLecture: () => void }).relacherLecture());
    await expect.poll(async () => (await idsAffiches(page))[0]).toBe(premier);
    const premieres = await page.evaluate(() => (window as unknown as { premieresLignes: string[] }).premieresLignes);
    expect(premieres[0]).toBe(premier);
    await page.context().close();
  });
});
