// The record cycle on each of the five modules through the real application: new form with
// its defaults, save, edit (version and journal), delete from the sheet and by selection.
// Each scenario starts on a fresh signed-in page and makes the records it needs.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import { dateDuJour } from '../../../client/model/dates';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { ORDINATEUR, pageConnectee } from '../outils/application';
import {
  attendreMessage,
  compteur,
  insererFiches,
  ligne,
  lireJournal,
  lireTable,
  ouvrirModule,
  rouvrirModule,
} from './outils';

const env = environnementNavigateur();
let page: Page;
beforeEach(async () => {
  page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
});

const champ = (moduleId: string, cle: string) => page.locator(`#champ-${moduleId}-${cle}`);

// What the user types for the required fields that have no default; then one field edited.
const CAS: [string, string, Record<string, string>, [string, string]][] = [
  ['module1', 'DOS', { nom_complet: 'Awa Ngoma', telephone: '+242 06 555 44 33' }, ['nom_complet', 'Awa Ngoma-Itoua']],
  [
    'module2',
    'CON',
    { patient_nom: 'Awa Ngoma', praticien: 'Dr. Oba', motif_consult: 'Fièvre', diagnostic: 'Paludisme' },
    ['diagnostic', 'Grippe'],
  ],
  ['module3', 'RDV', { heure_rdv: '09:30', patient_nom: 'Awa Ngoma' }, ['heure_rdv', '10:45']],
  [
    'module4',
    'PRD',
    { designation: 'Paracétamol 1 g', quantite_stock: '12', seuil_alerte: '3', prix_unitaire: '2500' },
    ['designation', 'Paracétamol 500 mg'],
  ],
  [
    'module5',
    'REC',
    { patient_nom: 'Awa Ngoma', acte_facture: 'Consultation', montant_total: '15000', montant_verse: '10000' },
    ['acte_facture', 'Pansement'],
  ],
];

describe.each(CAS)('%s : créer, modifier, supprimer', (moduleId, prefixe, saisies, [cleModifiee, nouvelleValeur]) => {
  const module = moduleParId(moduleId);

  /** The first record of the module, through its form; the list shows it. */
  const creerParFormulaire = async () => {
    await ouvrirModule(page, moduleId);
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await expect.poll(() => champ(moduleId, module.champs[0]!.cle).inputValue()).not.toBe('');
    for (const [cle, valeur] of Object.entries(saisies)) await champ(moduleId, cle).fill(valeur);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    await expect.poll(() => ligne(page).count()).toBe(1);
  };

  it('crée une fiche avec les valeurs par défaut', async () => {
    await ouvrirModule(page, moduleId);
    await page.getByText(`Aucun élément enregistré dans ${module.nom}.`).waitFor();
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await page.getByRole('heading', { name: `Nouveau — ${module.objetCentral}` }).waitFor();
    const premier = module.champs[0]!.cle;
    await expect.poll(() => champ(moduleId, premier).inputValue()).toMatch(new RegExp(`^${prefixe}-\\d{4}-\\d{4}$`));
    for (const c of module.champs) {
      // Birth and expiry dates start empty; every other date starts today.
      if (c.type === 'date')
        await expect.poll(() => champ(moduleId, c.cle).inputValue()).toBe(c.videParDefaut ? '' : dateDuJour());
      if (c.type === 'statut') await expect.poll(() => champ(moduleId, c.cle).inputValue()).toBe(c.options![0]);
    }
    for (const [cle, valeur] of Object.entries(saisies)) await champ(moduleId, cle).fill(valeur);
    if (moduleId === 'module5')
      await expect.poll(() => champ(moduleId, 'reste_a_payer').inputValue()).toBe('5\u00a0000 FCFA');
    if (moduleId === 'module4') await capturer(page, 'module-formulaire-pharmacie-1366');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    // The message comes before the list is read again.
    await expect.poll(() => ligne(page).count()).toBe(1);
    await expect.poll(() => compteur(page).textContent()).toBe('1 élément');
    const [fiche] = await lireTable(page, module.table);
    expect(fiche).toMatchObject({
      ...Object.fromEntries(Object.entries(saisies).map(([k, v]) => [k, /^\d+$/.test(v) ? Number(v) : v])),
      version_enregistrement: 1,
      est_exemple: false,
      est_formation: false,
    });
  });

  it('modifie la fiche : la version monte et le journal note MODIFICATION', async () => {
    await creerParFormulaire();
    await page.getByRole('button', { name: 'Modifier', exact: true }).click();
    await page.getByRole('heading', { name: `Modifier — ${module.objetCentral}` }).waitFor();
    await champ(moduleId, cleModifiee).fill(nouvelleValeur);
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await attendreMessage(page, 'Modifications enregistrées.');
    const [fiche] = await lireTable(page, module.table);
    expect(fiche).toMatchObject({ [cleModifiee]: nouvelleValeur, version_enregistrement: 2 });
    const journal = await lireJournal(page);
    expect(
      journal
        .filter((e) => e.cible === `${module.table}:${fiche!.id}`)
        .map((e) => e.action)
        .sort(),
    ).toEqual(['CREATION', 'MODIFICATION']);
  });

  it('supprime une fiche depuis la fiche détaillée, puis trois par la sélection', async () => {
    await creerParFormulaire();
    await insererFiches(
      page,
      module.table,
      [1, 2, 3].map((i) => ({
        [module.champs[0]!.cle]: `${prefixe}-2026-900${i}`,
        statut: module.champs.find((c) => c.type === 'statut')!.options![0],
      })),
    );
    await rouvrirModule(page, moduleId);
    await expect.poll(() => ligne(page).count()).toBe(4);
    await ligne(page).first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByText(/^Version \d+$/).waitFor();
    await page.getByRole('button', { name: 'Supprimer', exact: true }).click();
    const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    await expect
      .poll(() => dialogue.textContent())
      .toContain(`Voulez-vous supprimer définitivement cette fiche (${module.objetCentral}) ?`);
    await dialogue.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await attendreMessage(page, '1 élément(s) supprimé(s) définitivement.');
    await expect.poll(() => ligne(page).count()).toBe(3);

    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('button', { name: 'Supprimer (3)' }).click();
    await expect
      .poll(() => page.getByRole('dialog', { name: 'Confirmer la suppression' }).locator('strong').textContent())
      .toBe('3 élément(s) sélectionné(s)');
    await page.getByRole('dialog').getByRole('button', { name: 'Confirmer la suppression' }).click();
    await attendreMessage(page, '3 élément(s) supprimé(s) définitivement.');
    await page.getByText(`Aucun élément enregistré dans ${module.nom}.`).waitFor();
    expect(await lireTable(page, module.table)).toEqual([]);
    const groupees = (await lireJournal(page)).filter(
      (e) => e.action === 'SUPPRESSION_GROUPEE' && e.cible === module.table,
    );
    expect(groupees.map((e) => e.details).sort()).toEqual(['nb=1', 'nb=3']);
  });
});
