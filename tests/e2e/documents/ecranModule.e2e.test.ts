// The documents in the module screen of the real application: the list tools (CSV export and
// import, orientation, alignment, preview, blank form), the record sheet's buttons and the
// phone action sheet's entries, each giving its message or its file.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { moduleParId } from '../../../client/model/catalogue';
import { dateDuJour } from '../../../client/model/dates';
import { environnementNavigateur } from '../outils/environnement';
import { capturer } from '../outils/navigateur';
import { ORDINATEUR, pageConnectee, TELEPHONE } from '../outils/application';
import { attendreMessage, insererFiches, lireTable, ouvrirModule } from '../module/outils';

const env = environnementNavigateur();
const caisse = moduleParId('module5');
const FACTURES = [
  {
    numero_recu: 'REC-A',
    date_facture: '01/12/2026',
    patient_nom: 'Aïcha ; "Mama"',
    acte_facture: 'Soins & <suivi>',
    montant_total: 30000,
    montant_verse: 10000,
    reste_a_payer: 20000,
    statut: 'Payée',
  },
  {
    numero_recu: 'REC-B',
    date_facture: '02/12/2026',
    patient_nom: 'Élodie',
    acte_facture: 'Bilan',
    montant_total: 4500,
    montant_verse: 4500,
    reste_a_payer: 0,
    statut: 'En attente',
  },
];

async function telecharger(page: Page, action: () => Promise<unknown>): Promise<{ nom: string; contenu: Buffer }> {
  const [dl] = await Promise.all([page.waitForEvent('download'), action()]);
  // The shared Chromium is a remote connection: the file is copied here.
  const copie = join(mkdtempSync(join(tmpdir(), 'korval-dl-')), dl.suggestedFilename());
  await dl.saveAs(copie);
  return { nom: dl.suggestedFilename(), contenu: readFileSync(copie) };
}

describe('documents dans l’écran de module (ordinateur)', () => {
  let page: Page;
  beforeEach(async () => {
    page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await insererFiches(page, caisse.table, FACTURES);
    await ouvrirModule(page, 'module5');
  });

  it('CSV exporté puis réimporté : doublons annoncés, repris sous un nouveau numéro ; « Aperçu » ouvre le visualiseur de la liste', async () => {
    const csv = await telecharger(page, () => page.getByRole('button', { name: 'CSV', exact: true }).click());
    expect(csv.nom).toBe(`module5-${dateDuJour().replace(/\//g, '-')}.csv`);
    expect(csv.contenu.subarray(0, 3)).toEqual(Buffer.from([0xef, 0xbb, 0xbf]));
    expect(csv.contenu.toString('utf8')).toContain('"Aïcha ; ""Mama"""');
    await attendreMessage(page, `2 ligne(s) CSV exportée(s). Fichier « ${csv.nom} » téléchargé.`);
    await page.getByLabel('Importer CSV').setInputFiles({ name: csv.nom, mimeType: 'text/csv', buffer: csv.contenu });
    // Before anything is saved, the import says what it will do with the rows already there.
    const bilan = page.getByRole('dialog', { name: 'Import CSV' });
    await bilan
      .getByText('2 ligne(s) à importer. 2 ligne(s) portent un N° reçu / facture déjà présent dans ce module.')
      .waitFor();
    expect(await bilan.getByRole('button', { name: 'Ignorer les doublons (0)' }).isDisabled()).toBe(true);
    await bilan.getByRole('button', { name: 'Importer comme nouvelles (2)' }).click();
    await attendreMessage(page, '2 ligne(s) importée(s) depuis le fichier CSV.');
    const apres = await lireTable(page, caisse.table);
    expect(apres).toHaveLength(4);
    expect(new Set(apres.map((f) => f.numero_recu)).size).toBe(4);

    await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
    const visualiseur = page.getByRole('dialog', { name: 'Visualiseur PDF A4 : État — Facturation et caisse' });
    await visualiseur.waitFor();
    expect(await visualiseur.locator('.korval-a4-totaux td').first().innerText()).toBe('TOTAL (4)');
    await capturer(page, 'module-apercu-liste');
    await page.keyboard.press('Escape');
    await visualiseur.waitFor({ state: 'detached' });
  });

  it('alignement : le premier clic cible la ligne 1, « Droite » compte une personnalisation, « Réinitialiser » l’efface', async () => {
    await page.getByRole('button', { name: 'Alignement', exact: true }).click();
    const barre = page.getByRole('toolbar', { name: 'Alignement du tableau' });
    await expect.poll(() => barre.locator('.korval-alignement-cible').innerText()).toBe('Ligne 1 · N° reçu / facture');
    await barre.getByRole('group', { name: 'Horizontal' }).getByRole('button', { name: 'Droite' }).click();
    await page.getByRole('button', { name: 'Alignement (1)' }).waitFor();
    await page
      .getByRole('columnheader', { name: /Patient/ })
      .getByRole('button')
      .click();
    await expect.poll(() => barre.locator('.korval-alignement-cible').innerText()).toBe('En-tête · Patient');
    await barre.getByRole('group', { name: 'Horizontal' }).getByRole('button', { name: 'Centré' }).click();
    await page.getByRole('button', { name: 'Alignement (2)' }).waitFor();
    expect(
      await page
        .locator('tbody tr[data-id] td:nth-child(4)')
        .first()
        .evaluate((td) => getComputedStyle(td).textAlign),
    ).toBe('center');
    await capturer(page, 'module-alignement');
    await barre.getByRole('button', { name: 'Réinitialiser' }).click();
    await page.getByRole('button', { name: 'Alignement', exact: true }).waitFor();
  });

  it('fiche : PDF téléchargé avec le libellé d’orientation ; fiche vierge au nom fixe', async () => {
    await page.locator('tbody tr[data-id]').first().getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByRole('button', { name: 'WhatsApp' }).waitFor();
    const pdf = await telecharger(page, () => page.getByRole('button', { name: 'Exporter PDF' }).click());
    expect(pdf.nom).toMatch(/^module5-portrait-\d+\.pdf$/);
    expect(pdf.contenu.subarray(0, 5).toString()).toBe('%PDF-');
    await attendreMessage(page, `Fichier « ${pdf.nom} » téléchargé. (Portrait (A4 vertical))`);
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    const vierge = await telecharger(page, () => page.getByRole('button', { name: 'Fiche vierge' }).click());
    expect(vierge.nom).toBe('fiche-vierge-module5-landscape.pdf');
  });
});

describe('documents sur téléphone', () => {
  it('« Outils » ouvre le panneau ; la feuille d’actions offre « Consulter / PDF A4 interne »', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    await insererFiches(page, caisse.table, FACTURES);
    await ouvrirModule(page, 'module5', true);
    await page.getByRole('button', { name: 'Outils ▾' }).click();
    const panneau = page.locator('.korval-outils-panneau');
    await page.getByRole('button', { name: 'Fiche vierge' }).waitFor();
    expect(await page.getByRole('button', { name: 'Outils ▴' }).getAttribute('aria-expanded')).toBe('true');
    expect(await panneau.innerText()).toContain('Importer CSV');
    for (const nom of ['Alignement', 'Aperçu', 'Fiche vierge'])
      expect(await panneau.getByRole('button', { name: nom, exact: true }).count()).toBe(1);
    await page.getByRole('button', { name: 'Outils ▴' }).click();
    await panneau.waitFor({ state: 'detached' });
    // The newest invoice comes first; its sheet opens on that record.
    await page
      .getByRole('button', { name: /^Actions pour / })
      .first()
      .click();
    await page.getByRole('button', { name: 'Consulter / PDF A4 interne' }).click();
    const visualiseur = page.getByRole('dialog', { name: /^Visualiseur PDF A4 : Facture médicale/ });
    await expect.poll(() => visualiseur.innerText()).toContain('Réf. : REC-B');
    const texte = await visualiseur.innerText();
    expect(texte).toMatch(/Patient\s+Élodie/);
    expect(texte).toMatch(/Montant total\s+4\s500\sFCFA/);
    expect(texte).toContain('Page 1 / 1');
    await capturer(page, 'telephone-visualiseur-fiche');
  });
});
