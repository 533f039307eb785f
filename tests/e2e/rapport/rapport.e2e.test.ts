// The monthly report on the desktop layout: the owner enters a one-line DHIS2 mapping in
// settings, opens the report from the side bar, computes the current month over the example
// records and saves the DHIS2 data value set.
import { describe, expect, it } from 'vitest';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { pageConnectee } from '../outils/application';

const env = environnementNavigateur();

describe('rapport mensuel', () => {
  it('correspondance saisie, rapport du mois calculé, jeu de valeurs DHIS2 téléchargé', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url);
    await page.getByRole('button', { name: 'Paramètres' }).click();
    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    await page.getByText('15 exemples créés.').waitFor();

    const carte = page.getByRole('group', { name: 'Correspondance DHIS2 du rapport mensuel' });
    await carte.locator('input[type="file"]').setInputFiles({
      name: 'correspondance.json',
      mimeType: 'application/json',
      buffer: Buffer.from(
        JSON.stringify({
          format: 'korval-dhis2-correspondance',
          version: 1,
          dataSet: 'BfMAe6Itzgt',
          orgUnit: 'DiszpKrYNg8',
          indicateurs: { consultations_inventees: { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX5' } },
        }),
      ),
    });
    await carte.getByText('Fichier de correspondance DHIS2 refusé, rien n’a été importé :').waitFor();
    await carte.getByText('Indicateur inconnu : « consultations_inventees ».').waitFor();
    await carte.getByLabel('Jeu de données (dataSet)').fill('BfMAe6Itzgt');
    await carte.getByLabel("Unité d'organisation (orgUnit)").fill('DiszpKrYNg8');
    await carte.getByText(/^Indicateurs/).click();
    await carte.getByLabel('Élément de données — Consultations (total)').fill('Dc1Consults');
    await carte.getByLabel('Combinaison — Consultations (total)').fill('HllvX50cXC0');
    await carte.getByRole('button', { name: 'Enregistrer la correspondance' }).click();
    await carte.getByText('Correspondance DHIS2 enregistrée.').waitFor();

    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: 'Rapport' })
      .click();
    await page.getByRole('heading', { name: "Rapport mensuel d'activité" }).waitFor();
    const { mois, annee } = await page.evaluate(() => ({
      mois: new Date().getMonth() + 1,
      annee: new Date().getFullYear(),
    }));
    await page.getByLabel('Mois').selectOption(String(mois));
    await page.getByLabel('Année').selectOption(String(annee));
    await page.getByRole('button', { name: 'Calculer le rapport' }).click();
    await page.getByRole('heading', { name: /^Rapport mensuel d'activité — / }).waitFor();
    // The three example consultations: two women and a man whose birth date is today.
    await expect
      .poll(() => page.locator('.korval-rapport-section').first().locator('tbody tr').first().textContent())
      .toBe('< 1 an2103');
    await page.getByText(/^DHIS2 : 1 valeur\(s\) exportée\(s\)/).waitFor();
    await capturer(page, 'rapport-mensuel-ecran');

    const telechargement = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Exporter DHIS2 (JSON)' }).click();
    const fichier = await telechargement;
    const periode = `${annee}${String(mois).padStart(2, '0')}`;
    expect(fichier.suggestedFilename()).toBe(`dhis2-${periode}.json`);
    // The browser runs as a remote server here: the file comes back as a stream.
    let texte = '';
    for await (const morceau of await fichier.createReadStream()) texte += String(morceau);
    expect(JSON.parse(texte)).toEqual({
      dataSet: 'BfMAe6Itzgt',
      period: periode,
      orgUnit: 'DiszpKrYNg8',
      dataValues: [{ dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0', value: '3' }],
    });
    await page.getByText(`Fichier « dhis2-${periode}.json » téléchargé.`).waitFor();
  });
});
