// A list large enough that the screen draws its head before the whole order is ready: the rows
// first drawn are the rows it keeps, and the count, the indicators, a sort and the end of the
// list come out as for any list.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { creerVueTable } from '../../../client/store';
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
});
