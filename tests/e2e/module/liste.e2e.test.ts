// The list of the module screen in the real application: search, status filter and
// indicators with the examples rule, sorts, the phone list with its total row, and the
// reader and operator restrictions. Each scenario starts on a fresh signed-in page with the
// records it reads.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { exemplesDuModule, moduleParId } from '../../../client/model/catalogue';
import { dateDuJour } from '../../../client/model/dates';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { deverrouiller, ORDINATEUR, pageConnectee, TELEPHONE, verrouiller } from '../outils/application';
import { ajouterCompte, attendreMessage, compteur, insererFiches, ligne, ouvrirModule, rouvrirModule } from './outils';

const env = environnementNavigateur();

const pharmacie = moduleParId('module4');
const caisse = moduleParId('module5');
const exemplesPharmacie = () => exemplesDuModule(pharmacie, dateDuJour()).map((f) => ({ ...f, est_exemple: true }));
const indicateur = (page: Page, libelle: string) =>
  page.locator('.korval-indicateur', { hasText: libelle }).locator('.korval-indicateur-valeur').textContent();
// The selection bar is drawn with its delete button when the role allows it: once the bar is
// there, a missing button is missing for good.
const selectionAffichee = (page: Page) =>
  page.locator('.korval-barre-selection').getByText('1 sélectionné(s)', { exact: true }).waitFor();
const colonne = (page: Page, index: number) =>
  ligne(page)
    .locator(`td:nth-child(${index + 2})`)
    .allTextContents();

describe('liste sur ordinateur', () => {
  let page: Page;
  beforeEach(async () => {
    page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await insererFiches(page, pharmacie.table, exemplesPharmacie());
    await insererFiches(page, caisse.table, [
      { numero_recu: 'REC-A', date_facture: '01/12/2025', montant_total: 30000, statut: 'Payée' },
      { numero_recu: 'REC-B', date_facture: '31/01/2026', montant_total: 4500, statut: 'Payée' },
      { numero_recu: 'REC-C', date_facture: '15/06/2024', montant_total: '', statut: 'En attente' },
    ]);
    await ouvrirModule(page, 'module4');
  });

  it('ne compte que des exemples : en-tête « (exemples) », badge EXEMPLE, indicateurs sur les exemples', async () => {
    await expect.poll(() => compteur(page).textContent()).toBe('3 éléments (exemples)');
    await expect
      .poll(() => page.locator('.korval-liste tbody .korval-exemple').allTextContents())
      .toEqual(['EXEMPLE', 'EXEMPLE', 'EXEMPLE']);
    await expect.poll(() => indicateur(page, 'Total pharmacie')).toBe('3');
    await expect.poll(() => indicateur(page, 'Articles en alerte stock')).toBe('1');
    await capturer(page, 'module-liste-pharmacie-1366');
  });

  it.each([
    ['PARACETAMOL', ['Paracétamol 500 mg (boîte 20)']],
    ['luméfantrine', ['Artéméther-Luméfantrine (plaquette)']],
    ['PRD-2026-031', ['Compresses stériles 10x10 (paquet)']],
  ])('cherche %j sans tenir compte des accents ni de la casse', async (texte, designations) => {
    await page.getByRole('searchbox', { name: 'Rechercher dans Pharmacie et consommables' }).fill(texte);
    await expect.poll(() => colonne(page, 1)).toEqual(designations);
  });

  it('trouve une fiche par une partie de son identifiant, puis propose d’effacer les filtres', async () => {
    const id = await ligne(page).first().getAttribute('data-id');
    await page.getByRole('searchbox').fill(id!.slice(0, 8).toUpperCase());
    await expect.poll(() => ligne(page).count()).toBe(1);
    await page.getByRole('searchbox').fill('introuvable');
    await page.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.').waitFor();
    await page.getByRole('button', { name: 'Effacer les filtres' }).click();
    await expect.poll(() => ligne(page).count()).toBe(3);
  });

  it('filtre par statut : la liste et les indicateurs suivent', async () => {
    await page.getByRole('combobox', { name: 'Filtrer par statut' }).selectOption('Archivé');
    await expect.poll(() => ligne(page).count()).toBe(1);
    await expect.poll(() => indicateur(page, 'Total pharmacie')).toBe('1');
    await expect.poll(() => indicateur(page, 'Valeur totale du stock')).toBe('288\u00a0000 FCFA');
    await expect.poll(() => compteur(page).textContent()).toBe('1 élément (exemples)');
    await page.getByRole('combobox', { name: 'Filtrer par statut' }).selectOption('TOUS');
    await expect.poll(() => ligne(page).count()).toBe(3);
  });

  it('trie par une colonne monétaire, dans un sens puis dans l’autre, et garde le tri au retour', async () => {
    await page.getByRole('button', { name: 'Prix unitaire' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'Prix unitaire [A-Z]' }).count()).toBe(1);
    await expect.poll(() => colonne(page, 3)).toEqual(['12\u00a0500 FCFA', '18\u00a0500 FCFA', '24\u00a0000 FCFA']);
    await page.getByRole('button', { name: 'Prix unitaire [A-Z]' }).click();
    await expect.poll(() => colonne(page, 3)).toEqual(['24\u00a0000 FCFA', '18\u00a0500 FCFA', '12\u00a0500 FCFA']);
    await rouvrirModule(page, 'module4');
    await expect.poll(() => page.getByRole('button', { name: 'Prix unitaire [Z-A]' }).count()).toBe(1);
  });

  it('revient à la même position de la liste après une fiche et après un autre module', async () => {
    const articles = Array.from({ length: 60 }, (_, i) => ({
      code_produit: `PRD-2026-5${String(i).padStart(2, '0')}`,
      designation: `Article ${i}`,
      statut: 'Actif',
    }));
    await insererFiches(page, pharmacie.table, articles);
    await rouvrirModule(page, 'module4');
    await expect.poll(() => compteur(page).textContent()).toBe('63 éléments');
    const cadre = page.locator('.korval-liste-cadre');
    const position = () => cadre.evaluate((el) => el.scrollTop);
    await cadre.evaluate((el) => el.scrollTo(0, 900));
    await expect.poll(position).toBe(900);
    // A row fully in view, so that clicking it does not scroll the frame.
    const id = await cadre.evaluate((el) => {
      const haut = el.getBoundingClientRect().top + 60;
      const rangee = [...el.querySelectorAll('tbody tr[data-id]')].find((r) => r.getBoundingClientRect().top > haut);
      return rangee!.getAttribute('data-id')!;
    });
    await page.locator(`tr[data-id="${id}"]`).getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByText(/^Version \d+$/).waitFor();
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await expect.poll(position).toBe(900);
    await rouvrirModule(page, 'module4');
    await expect.poll(position).toBe(900);
  });

  it('trie les dates par année, mois puis jour et les montants vides comme zéro', async () => {
    await ouvrirModule(page, 'module5');
    await page.getByRole('button', { name: 'Date', exact: true }).click();
    await expect.poll(() => colonne(page, 1)).toEqual(['15/06/2024', '01/12/2025', '31/01/2026']);
    await page.getByRole('button', { name: 'Montant total', exact: true }).click();
    await expect.poll(() => colonne(page, 0)).toEqual(['REC-C', 'REC-B', 'REC-A']);
  });
});

describe('liste sur téléphone', () => {
  it('pharmacie : colonnes courtes, ligne de total et feuille d’actions', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    await insererFiches(page, pharmacie.table, exemplesPharmacie());
    await ouvrirModule(page, 'module4', true);
    await expect
      .poll(() => page.locator('.korval-liste thead .korval-entete-tri').allTextContents())
      .toEqual(['Code produit ▼', 'Prix', 'Statut']);
    await expect
      .poll(() => page.locator('.korval-liste tfoot td').allTextContents())
      .toEqual(['', 'Total (3)', '55\u00a0000 FCFA', '', '']);
    await expect.poll(() => page.locator('.korval-liste tbody .korval-exemple').first().textContent()).toBe('EX');
    await capturer(page, 'module-liste-pharmacie-375');
    await page.getByRole('button', { name: 'Actions pour Paracétamol 500 mg (boîte 20)' }).click();
    const feuille = page.getByRole('dialog', { name: 'Paracétamol 500 mg (boîte 20)' });
    await expect
      .poll(() => feuille.getByRole('button').allTextContents())
      .toEqual([
        'Retour',
        'Fermer',
        'Ouvrir la fiche détaillée',
        "Modifier l'enregistrement",
        'Consulter / PDF A4 interne',
        'Imprimer A4',
        'Supprimer',
      ]);
    await capturer(page, 'module-actions-375');
    await feuille.getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
    await page.getByRole('heading', { name: 'Fiche Produit médical — PRD-2026-011' }).waitFor();
    await expect
      .poll(() => page.locator('.korval-barre-contexte').textContent())
      .toBe('RetourFiche — Produit médicalFermer');
    await capturer(page, 'module-fiche-375');
    await page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await expect.poll(() => ligne(page).count()).toBe(3);
    await page.context().close();
  });
});

describe('rôles', () => {
  let page: Page;
  beforeEach(async () => {
    page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await ajouterCompte(page, 'lecteur1', 'lecteur', '246810');
    await ajouterCompte(page, 'operateur1', 'operateur', '135790');
    await insererFiches(page, moduleParId('module1').table, [
      { numero_dossier: 'DOS-1', nom_complet: 'Awa Ngoma', statut: 'Actif' },
    ]);
  });

  it('lecteur : ni ajout, ni modification, ni suppression ; « · Lecture seule »', async () => {
    await verrouiller(page);
    await deverrouiller(page, '246810', 'lecteur1');
    await ouvrirModule(page, 'module1');
    // The counter is drawn with the reader's rights: after it, what is missing is missing for good.
    await expect.poll(() => compteur(page).textContent()).toBe('1 élément · Lecture seule');
    expect(await page.getByRole('button', { name: 'Ajouter Dossier patient' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Modifier' }).count()).toBe(0);
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-1' }).check();
    await selectionAffichee(page);
    expect(await page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(0);
    await page.getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByText('Version 1').waitFor();
    // Only the document and sharing buttons, which every role has.
    await expect
      .poll(() => page.locator('.korval-fiche-actions button').allTextContents())
      .toEqual(['WhatsApp', 'Portrait', 'Paysage', 'Aperçu', 'Imprimer', 'Exporter PDF']);
  });

  it('opérateur : crée et modifie, mais ne supprime pas', async () => {
    await verrouiller(page);
    await deverrouiller(page, '135790', 'operateur1');
    await ouvrirModule(page, 'module1');
    await expect.poll(() => compteur(page).textContent()).toBe('1 élément');
    await expect.poll(() => page.getByRole('button', { name: 'Ajouter Dossier patient' }).count()).toBe(1);
    await page.getByRole('button', { name: 'Modifier' }).click();
    await page.locator('#champ-module1-telephone').fill('+242 06 000 00 01');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await attendreMessage(page, 'Modifications enregistrées.');
    await page.getByRole('checkbox', { name: 'Sélectionner DOS-1' }).check();
    await selectionAffichee(page);
    expect(await page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(0);
    await page.getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByText('Version 2').waitFor();
    await expect
      .poll(() => page.locator('.korval-fiche-actions button').allTextContents())
      .toEqual(['Modifier', 'WhatsApp', 'Portrait', 'Paysage', 'Aperçu', 'Imprimer', 'Exporter PDF']);
  });
});
