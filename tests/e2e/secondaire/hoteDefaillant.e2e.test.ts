// A phone facing a host that misbehaves (answers that are not JSON, closed halfway, too slow,
// gone) and a damaged offline queue: the device says what happened, keeps every unsent change,
// shows nothing of a half answer, and delivers each change once when the host is well again.
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { lancerHoteFactice, REFUS_HOTE, type HoteFactice, type Panne } from './hoteFactice';
import {
  sonder,
  attendreTableauDeBordWifi,
  bandeau,
  champ,
  consultation,
  lancerNavigateurLan,
  lignes,
  lireFile,
  message,
  NOM_HOTE,
  ouvrirConsultations,
  TELEPHONE,
} from './outils';

let navigateur: Browser;
let hote: HoteFactice;

beforeAll(async () => {
  navigateur = await lancerNavigateurLan();
});
afterAll(async () => {
  await navigateur?.close();
});
afterEach(async () => {
  await Promise.all(navigateur.contexts().map((c) => c.close()));
  await hote?.fermer();
});

/** A signed-in phone whose requests give up after 1.5 s (instead of 8), with `local` already
 *  in its local storage. */
async function telephone(local: Record<string, string> = {}): Promise<Page> {
  hote = await lancerHoteFactice({ consultations_medicales: [consultation('f-0001', 'Paludisme')] });
  const contexte = await navigateur.newContext({
    viewport: TELEPHONE,
    locale: 'fr-FR',
    isMobile: true,
    hasTouch: true,
  });
  await contexte.addInitScript((stockage) => {
    if (localStorage.getItem('korval-scenario-pose')) return;
    localStorage.setItem('korval-scenario-pose', '1');
    sessionStorage.setItem('korval-wifi-secondary-token', 'jeton-scenario');
    localStorage.setItem('korval-wifi-delai-requete-ms', '1500');
    for (const [cle, valeur] of Object.entries(stockage)) localStorage.setItem(cle, valeur);
  }, local);
  const page = await contexte.newPage();
  await page.goto(`http://${NOM_HOTE}:${hote.port}/`);
  await attendreTableauDeBordWifi(page);
  return page;
}

/** A new consultation filled in and saved from the list. */
async function saisirConsultation(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Ajouter Consultation' }).click();
  await sonder(() => champ(page, 'numero_consult').inputValue()).not.toBe('');
  await champ(page, 'patient_nom').fill('Awa Ngoma');
  await champ(page, 'praticien').fill('Dr. Oba');
  await champ(page, 'motif_consult').fill('Toux');
  await champ(page, 'diagnostic').fill('Bronchite');
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

const ALERTES: [string, Panne, string][] = [
  ['une réponse qui n’est pas du JSON', 'illisible', "Réponse illisible de l'appareil maître"],
  ['une réponse coupée en plein milieu', 'coupee', "Réponse de l'appareil maître interrompue"],
  ['une réponse trop lente', 'lente', "L'appareil maître ne répond pas à temps"],
  ['un hôte disparu', 'disparue', 'Réseau Wi-Fi temporairement inaccessible.'],
];

describe('hôte défaillant', () => {
  it.each(ALERTES)(
    '%s : message clair, liste intacte, changement gardé puis livré une fois',
    async (_cas, panne, alerte) => {
      const page = await telephone();
      await ouvrirConsultations(page);
      await sonder(() => lignes(page).count()).toBe(1);

      hote.panne = panne;
      await page.getByRole('button', { name: 'Synchroniser' }).click();
      await sonder(() => bandeau(page).textContent()).toContain(alerte);
      expect(await bandeau(page).textContent()).toContain('Hors ligne (brouillons locaux actifs)');
      expect(await lignes(page).count()).toBe(1);

      await saisirConsultation(page);
      await expect
        .poll(() => message(page).textContent())
        .toBe('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
      expect(await lireFile(page)).toHaveLength(1);
      await sonder(() => lignes(page).count()).toBe(2);

      hote.panne = 'aucune';
      await sonder(() => lireFile(page).then((f) => f.length)).toBe(0);
      await sonder(() => bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe');
      expect(await bandeau(page).textContent()).not.toContain(alerte);
      // Applied once, even where the first answer was lost after the host had applied it.
      expect(hote.appliques.size).toBe(1);
      expect(hote.tables.consultations_medicales).toHaveLength(2);
      expect(await lignes(page).count()).toBe(2);
    },
  );

  it('un rejeu refusé reste affiché avec le message de l’hôte jusqu’à ce qu’on l’abandonne', async () => {
    const page = await telephone();
    await ouvrirConsultations(page);
    hote.panne = 'disparue';
    await page.getByRole('button', { name: 'Synchroniser' }).click();
    await sonder(() => bandeau(page).textContent()).toContain('Hors ligne (brouillons locaux actifs)');
    await saisirConsultation(page);
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(1);

    hote.panne = 'refus';
    await page.getByRole('button', { name: 'Synchroniser' }).click();
    const refusees = page.getByRole('list', { name: "Opérations refusées par l'appareil maître" });
    await sonder(() => refusees.textContent()).toContain(REFUS_HOTE);
    expect(await refusees.textContent()).toContain('Consultations');
    expect(await lireFile(page)).toHaveLength(1);

    await refusees.getByRole('button', { name: 'Abandonner' }).click();
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(0);
    await sonder(() => refusees.count()).toBe(0);
  });

  const valide = {
    op_uuid: 'op-valide',
    type: 'upsert',
    table: 'consultations_medicales',
    record: consultation('f-0002', 'Otite'),
    cree_le: '2026-03-09T09:00:00.000Z',
  };
  const { op_uuid: _sans, ...ancienne } = { ...valide, record: consultation('f-0003', 'Angine') };
  it.each([
    ['abîmée', 'pas du JSON [{', 0],
    ['écrite par une autre version', JSON.stringify([ancienne, valide, { type: 'fusion', table: 'inconnue' }]), 1],
  ])('une file hors ligne %s est mise à part, jamais perdue ; le reste part', async (_cas, texte, livrables) => {
    const page = await telephone({ 'korval-wifi-offline-queue': texte });
    await sonder(() => bandeau(page).textContent()).toContain('illisible(s) par cette version');
    const aPart = await page.evaluate(() => localStorage.getItem('korval-wifi-offline-queue-illisible'));
    expect(JSON.parse(aPart!)).toEqual([texte]);
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(0);
    expect(hote.appliques.size).toBe(livrables);
  });
});
