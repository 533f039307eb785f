// The clinic's day through the real application: a duplicate patient caught before saving,
// the follow-up card with a missed appointment set to "Manqué", the cash close written with its
// journal entry; and on a phone, the cards of the dashboard and a reminder with no number.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { dateDuJour } from '../../../client/model/dates';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { attendreTableauDeBord, ORDINATEUR, pageConnectee, TELEPHONE } from '../outils/application';
import { insererFiches, lireJournal, lireTable, ouvrirModule } from '../module/outils';

const env = environnementNavigateur();

const jour = (decalage: number) => {
  const d = new Date();
  d.setDate(d.getDate() + decalage);
  return dateDuJour(d);
};

async function journee(page: Page) {
  await insererFiches(page, 'patients_dossiers', [
    { id: 'p1', numero_dossier: 'DOS-1', nom_complet: 'Nadia Mabiala', telephone: '06 100 00 01', statut: 'Actif' },
    { id: 'p2', numero_dossier: 'DOS-2', nom_complet: 'Jean Bakala', telephone: '', statut: 'Actif' },
  ]);
  await insererFiches(page, 'rendez_vous_cabinet', [
    {
      id: 'r1',
      reference_rdv: 'RDV-1',
      date_rdv: jour(1),
      heure_rdv: '09:00',
      patient_nom: 'Nadia Mabiala',
      statut: 'Confirmé',
    },
    {
      id: 'r2',
      reference_rdv: 'RDV-2',
      date_rdv: jour(-2),
      heure_rdv: '10:00',
      patient_nom: 'Jean Bakala',
      statut: 'En attente',
    },
  ]);
  await insererFiches(page, 'consultations_medicales', [
    { id: 'c1', numero_consult: 'CON-1', date_consult: jour(-5), patient_nom: 'Jean Bakala', statut: 'Contrôle prévu' },
  ]);
  await insererFiches(page, 'facturation_medicale', [
    {
      id: 'f1',
      numero_recu: 'REC-1',
      date_facture: jour(0),
      patient_nom: 'Nadia Mabiala',
      montant_total: 45000,
      montant_verse: 45000,
      reste_a_payer: 0,
      mode_reglement: 'Espèces',
      statut: 'Payée',
    },
    {
      id: 'f2',
      numero_recu: 'REC-2',
      date_facture: jour(0),
      patient_nom: 'Jean Bakala',
      montant_total: 65000,
      montant_verse: 65000,
      reste_a_payer: 0,
      mode_reglement: 'Wave',
      statut: 'Annulée',
    },
  ]);
  await page.reload();
  await attendreTableauDeBord(page);
}

describe('desktop', () => {
  it('a new patient already on file is shown before saving', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await journee(page);
    await ouvrirModule(page, 'module1');
    await page.getByRole('button', { name: 'Ajouter Dossier patient' }).click();
    await page.locator('#champ-module1-nom_complet').fill('MABIALA nadia');
    await page.locator('#champ-module1-telephone').fill('+242 06 100 00 01');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    const dialogue = page.getByRole('dialog', { name: 'Ce patient existe peut-être déjà' });
    await dialogue.getByText('DOS-1').waitFor();
    await capturer(page, 'doublon-patient');
    await dialogue.getByRole('button', { name: 'Enregistrer quand même' }).click();
    await dialogue.waitFor({ state: 'detached' });
    await expect.poll(async () => (await lireTable(page, 'patients_dossiers')).length).toBe(3);
  });

  it('follow-ups: tomorrow, missed set to Manqué, a control to book; the cash close is written', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
    await journee(page);
    const carte = page.getByTestId('carte-suivis');
    await carte.getByRole('button', { name: /Voir la liste/ }).click();
    await carte.getByText('Jean Bakala').first().waitFor();
    await capturer(page, 'suivis-tableau-de-bord');
    await carte.getByRole('button', { name: 'Manqué' }).click();
    await carte.getByText('marqué « Manqué »').waitFor();
    await expect
      .poll(async () => (await lireTable(page, 'rendez_vous_cabinet')).find((r) => r.id === 'r2')?.statut)
      .toBe('Manqué');

    const caisse = page.getByTestId('carte-caisse');
    await caisse.getByText('Factures annulées exclues : REC-2').waitFor();
    await caisse.getByRole('textbox', { name: 'Espèces comptées' }).fill('44000');
    await caisse
      .getByTestId('ecart-caisse')
      .getByText(/[-−]\s?1\s000/)
      .waitFor();
    await caisse.getByRole('button', { name: 'Clôturer la caisse' }).click();
    await caisse.getByText(/^Clôturée par/).waitFor();
    const [cloture] = await lireTable(page, 'clotures_caisse');
    expect(cloture).toMatchObject({ total_encaisse: 45000, especes_comptees: 44000, ecart: -1000 });
    expect((await lireJournal(page)).some((e) => e.action === 'CLOTURE_CAISSE')).toBe(true);
  });
});

describe('phone', () => {
  it('the dashboard shows both cards; a reminder to a patient with no number says why', async () => {
    const page = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    await journee(page);
    const carte = page.getByTestId('carte-suivis');
    await carte.getByRole('button', { name: /Voir la liste/ }).click();
    const caisse = page.getByTestId('carte-caisse');
    await caisse.waitFor();
    // Tomorrow's appointment, the missed one and the control to book; today's cash without
    // the cancelled invoice.
    for (const chiffre of ['1 rendez-vous demain', '1 rendez-vous manqué(s)', '1 contrôle(s) à programmer'])
      await carte.getByText(chiffre).waitFor();
    expect(await carte.locator('li', { hasText: 'Nadia Mabiala' }).count()).toBe(1);
    expect(await carte.locator('li', { hasText: 'Jean Bakala' }).count()).toBe(2);
    const lignes = (await caisse.locator('tbody tr').allInnerTexts()).map((l) => l.replace(/\s+/g, ' ').trim());
    expect(lignes).toEqual(['Espèces 1 45 000 FCFA', 'Total encaissé 1 45 000 FCFA']);
    await caisse.getByText('Factures annulées exclues : REC-2').waitFor();
    // Jean Bakala's file has no phone number: nothing opens, the card says why.
    await carte.locator('li', { hasText: 'Jean Bakala' }).first().getByRole('button', { name: 'WhatsApp' }).click();
    await carte.getByText('Aucun numéro de téléphone enregistré pour ce patient.').waitFor();
    expect(page.context().pages()).toHaveLength(1);
    await capturer(page, 'suivis-telephone');
  });
});
