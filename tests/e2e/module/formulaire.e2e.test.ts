// The record form in the real application: drafts across a reload, the two unsaved-changes
// windows, refused values, quick creation of a patient, the date input typed and picked, and
// the grouped number input. Each scenario starts on a fresh signed-in page and brings the form
// to where it begins.
import { beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { ORDINATEUR, pageConnectee, TELEPHONE } from '../outils/application';
import { attendreMessage, lireJournal, lireTable, ouvrirModule } from './outils';

const env = environnementNavigateur();
let page: Page;
const surOrdinateur = () =>
  beforeEach(async () => {
    page = await pageConnectee(env.navigateur, env.serveur.url, ORDINATEUR);
  });

const champ = (p: Page, moduleId: string, cle: string) => p.locator(`#champ-${moduleId}-${cle}`);
const erreurDe = (p: Page, _moduleId: string, cle: string) => p.locator(`[data-cle="${cle}"] .korval-champ-erreur`);
const nouveau = async (p: Page, objet: string) => {
  await p
    .getByRole('button', { name: `Ajouter ${objet}` })
    .or(p.getByRole('button', { name: 'Créer le premier élément' }))
    .first()
    .click();
  await p.getByRole('heading', { name: `Nouveau — ${objet}` }).waitFor();
};

/** A new patient form with a name typed (kept in the draft), and more fields if given. */
async function patientEnCours(autres: Record<string, string> = {}): Promise<void> {
  await ouvrirModule(page, 'module1');
  await nouveau(page, 'Dossier patient');
  await champ(page, 'module1', 'nom_complet').fill('Grâce Loemba');
  for (const [cle, valeur] of Object.entries(autres)) await champ(page, 'module1', cle).fill(valeur);
}

describe('brouillon et modifications non enregistrées', () => {
  surOrdinateur();

  it('le brouillon survit au rechargement de la page', async () => {
    await ouvrirModule(page, 'module1');
    await nouveau(page, 'Dossier patient');
    await champ(page, 'module1', 'nom_complet').fill('Grâce Loemba');
    await page.reload();
    await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
    await ouvrirModule(page, 'module1');
    await nouveau(page, 'Dossier patient');
    await expect.poll(() => champ(page, 'module1', 'nom_complet').inputValue()).toBe('Grâce Loemba');
  });

  it('la garde de l’application puis la fenêtre du formulaire protègent la saisie', async () => {
    await patientEnCours();
    await champ(page, 'module1', 'telephone').fill('+242 06');
    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: 'Facturation et caisse' })
      .click();
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    await garde.waitFor({ state: 'detached' });
    expect(await champ(page, 'module1', 'telephone').inputValue()).toBe('+242 06');

    await page.getByRole('button', { name: 'Annuler', exact: true }).click();
    const quitter = page.getByRole('dialog', { name: 'Modifications non enregistrées' });
    await quitter.getByRole('button', { name: 'Continuer la saisie' }).click();
    await expect.poll(() => quitter.count()).toBe(0);
    // The back action opens the same window, and a second back closes it.
    await page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await quitter.waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await quitter.waitFor({ state: 'detached' });
    expect(await champ(page, 'module1', 'telephone').inputValue()).toBe('+242 06');
    await capturer(page, 'module-formulaire-patient-1366');

    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await quitter.getByRole('button', { name: 'Abandonner' }).click();
    await page.getByText('Aucun élément enregistré dans Patients et dossiers.').waitFor();
    await nouveau(page, 'Dossier patient');
    await expect.poll(() => champ(page, 'module1', 'nom_complet').inputValue()).toBe('Grâce Loemba');
  });

  it('« Enregistrer » de la fenêtre de sortie montre les erreurs et garde le formulaire ouvert', async () => {
    await patientEnCours({ telephone: '+242 06' });
    await champ(page, 'module1', 'nom_complet').fill('');
    await page.getByRole('button', { name: 'Annuler', exact: true }).click();
    await page
      .getByRole('dialog', { name: 'Modifications non enregistrées' })
      .getByRole('button', { name: 'Enregistrer' })
      .click();
    await expect
      .poll(() => erreurDe(page, 'module1', 'nom_complet').textContent())
      .toBe('Le champ « Nom et prénoms du patient » est obligatoire.');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    expect(await champ(page, 'module1', 'telephone').inputValue()).toBe('+242 06');
    await champ(page, 'module1', 'nom_complet').fill('Grâce Loemba');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    await nouveau(page, 'Dossier patient');
    // The new form's first field is drawn with the defaults and the draft, if any.
    await expect.poll(() => champ(page, 'module1', 'numero_dossier').inputValue()).toMatch(/^DOS-\d{4}-\d{4}$/);
    expect(await champ(page, 'module1', 'nom_complet').inputValue()).toBe('');
    await page.getByRole('button', { name: 'Annuler', exact: true }).click();
  });
});

describe('valeurs refusées', () => {
  surOrdinateur();

  it('une quantité négative et un champ vide sont refusés, le formulaire garde ses valeurs', async () => {
    await ouvrirModule(page, 'module4');
    await nouveau(page, 'Produit médical');
    await champ(page, 'module4', 'quantite_stock').fill('5');
    await champ(page, 'module4', 'quantite_stock').press('Home');
    await champ(page, 'module4', 'quantite_stock').press('-');
    await champ(page, 'module4', 'prix_unitaire').fill('12 500,75 FCFA');
    await expect.poll(() => champ(page, 'module4', 'prix_unitaire').inputValue()).toBe('1250075');
    await champ(page, 'module4', 'prix_unitaire').fill('12500');
    await champ(page, 'module4', 'seuil_alerte').fill('abc');
    await expect.poll(() => champ(page, 'module4', 'seuil_alerte').inputValue()).toBe('');
    await champ(page, 'module4', 'seuil_alerte').fill('2');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect
      .poll(() => erreurDe(page, 'module4', 'quantite_stock').textContent())
      .toBe('Le champ « Quantité en stock » ne peut pas être négatif.');
    await expect
      .poll(() => erreurDe(page, 'module4', 'designation').textContent())
      .toBe('Le champ « Médicament ou consommable » est obligatoire.');
    await expect.poll(() => champ(page, 'module4', 'prix_unitaire').inputValue()).toBe('12\u202f500');
    await expect.poll(() => champ(page, 'module4', 'valeur_stock').inputValue()).toBe('0 FCFA');
    expect(await lireTable(page, 'stock_pharmacie')).toEqual([]);
    const brouillon = () => page.evaluate(() => JSON.parse(localStorage.getItem('korval-draft-module4-op') ?? '{}'));
    await expect.poll(brouillon).toMatchObject({ quantite_stock: -5, prix_unitaire: 12500, seuil_alerte: 2 });
    await capturer(page, 'module-formulaire-erreurs-1366');
    await page.getByRole('button', { name: 'Annuler', exact: true }).click();
    await page
      .getByRole('dialog', { name: 'Modifications non enregistrées' })
      .getByRole('button', { name: 'Abandonner' })
      .click();
  });
});

describe('création rapide', () => {
  surOrdinateur();

  it('crée un patient depuis une consultation et le sélectionne', async () => {
    await ouvrirModule(page, 'module2');
    await nouveau(page, 'Consultation');
    await page.getByRole('button', { name: 'Créer rapidement : Dossier patient' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Création rapide — Dossier patient' });
    await dialogue.getByRole('button', { name: 'Créer et sélectionner' }).click();
    await dialogue.getByText('Le champ « Nom et prénoms du patient » est obligatoire.').waitFor();
    // Escape with the focus on the date text closes the calendar only, not the dialog.
    await dialogue.getByRole('button', { name: 'Ouvrir le calendrier pour Date de naissance' }).click();
    await dialogue.getByRole('dialog', { name: 'Calendrier Date de naissance' }).waitFor();
    await dialogue.locator('#rapide-date_naissance').press('Escape');
    await expect.poll(() => page.getByRole('dialog', { name: 'Calendrier Date de naissance' }).count()).toBe(0);
    expect(await dialogue.count()).toBe(1);
    await dialogue.locator('#rapide-nom_complet').fill('Serge Massamba');
    await dialogue.locator('#rapide-telephone').fill('+242 05 222 33 44');
    await capturer(page, 'module-creation-rapide-1366');
    await dialogue.getByRole('button', { name: 'Créer et sélectionner' }).click();
    await attendreMessage(page, 'Dossier patient « Serge Massamba » créé et sélectionné.');
    await expect.poll(() => champ(page, 'module2', 'patient_nom').inputValue()).toBe('Serge Massamba');
    await expect
      .poll(() =>
        page
          .locator('#champ-module2-patient_nom-suggestions option')
          .evaluateAll((o) => o.map((x) => (x as HTMLOptionElement).value)),
      )
      .toContain('Serge Massamba');
    expect((await lireTable(page, 'patients_dossiers')).map((p) => p.nom_complet)).toContain('Serge Massamba');
  });
});

describe('saisie de date', () => {
  const date = () => champ(page, 'module2', 'date_consult');
  const erreur = () => erreurDe(page, 'module2', 'date_consult');
  surOrdinateur();
  beforeEach(async () => {
    await ouvrirModule(page, 'module2');
    await nouveau(page, 'Consultation');
  });

  it.each([
    ['31022026', '31/02/2026', "La date 31/02/2026 n'existe pas dans le calendrier."],
    ['32', '32', 'Le jour doit être compris entre 01 et 31.'],
    ['1513', '15/13', 'Le mois doit être compris entre 01 et 12.'],
    ['29/02/2024', '29/02/2024', null],
    ['29022026', '29/02/2026', "La date 29/02/2026 n'existe pas dans le calendrier."],
  ])('taper %j affiche %j', async (frappe, affiche, message) => {
    await date().fill('');
    await date().pressSequentially(frappe);
    // The error, or its absence, is drawn with the shown value.
    await expect.poll(() => date().inputValue()).toBe(affiche);
    if (message) await expect.poll(() => erreur().textContent()).toBe(message);
    else expect(await erreur().count()).toBe(0);
  });

  it('une date ISO collée devient JJ/MM/AAAA ; une date incomplète est signalée à la sortie du champ', async () => {
    await date().fill('');
    await date().evaluate((el: HTMLInputElement) => {
      el.value = '2026-11-20T10:00:00Z';
      el.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await expect.poll(() => date().inputValue()).toBe('20/11/2026');
    await date().fill('');
    await date().pressSequentially('1203');
    await expect.poll(() => date().inputValue()).toBe('12/03');
    expect(await erreur().count()).toBe(0);
    await date().blur();
    await expect.poll(() => erreur().textContent()).toBe('Format attendu : JJ/MM/AAAA (ex. 20/11/2026).');
    await date().fill('');
    await date().blur();
    await expect.poll(() => erreur().textContent()).toBe('La date est obligatoire (format JJ/MM/AAAA).');
  });

  it('un double-clic sélectionne le jour, le mois ou l’année sous le curseur', async () => {
    await date().fill('20112026');
    await expect.poll(() => date().inputValue()).toBe('20/11/2026');
    const selection = (caret: number) =>
      date().evaluate((el: HTMLInputElement, c) => {
        el.setSelectionRange(c, c);
        el.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
        return [el.selectionStart, el.selectionEnd];
      }, caret);
    expect([await selection(1), await selection(4), await selection(8)]).toEqual([
      [0, 2],
      [3, 5],
      [6, 10],
    ]);
  });

  it('le calendrier : semaine du lundi, ±10 ans, choix d’un jour, Échap et retour le ferment', async () => {
    await date().fill('20112026');
    await expect.poll(() => date().inputValue()).toBe('20/11/2026');
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).click();
    const cal = page.getByRole('dialog', { name: 'Calendrier Date' });
    await cal.waitFor();
    await expect.poll(() => cal.getByRole('combobox', { name: 'Mois' }).inputValue()).toBe('11');
    await expect.poll(() => cal.getByRole('combobox', { name: 'Année' }).locator('option').count()).toBe(131);
    await expect
      .poll(() => cal.locator('.korval-cal-jour-semaine').allTextContents())
      .toEqual(['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di']);
    await expect.poll(() => cal.locator('.korval-cal-vide').count()).toBe(6); // 1 November 2026 is a Sunday
    await expect.poll(() => cal.locator('.korval-cal-jour.actif').textContent()).toBe('20');
    await capturer(page, 'module-calendrier-1366');
    for (let i = 0; i < 3; i++) await cal.getByRole('button', { name: '+10a' }).click();
    await expect.poll(() => cal.getByRole('combobox', { name: 'Année' }).inputValue()).toBe('2050');
    await cal.getByRole('button', { name: '-10a' }).click();
    await cal.getByRole('combobox', { name: 'Mois' }).selectOption('2');
    await cal.getByRole('button', { name: '29 Février 2040' }).click();
    await expect.poll(() => date().inputValue()).toBe('29/02/2040');
    await expect.poll(() => cal.count()).toBe(0);

    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).click();
    await cal.getByRole('combobox', { name: 'Mois' }).press('Escape');
    await expect.poll(() => cal.count()).toBe(0);
    // The focus is still on the calendar button after opening it: Escape closes there too.
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).click();
    await cal.waitFor();
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).press('Escape');
    await expect.poll(() => cal.count()).toBe(0);
    expect(await page.getByRole('heading', { name: 'Nouveau — Consultation' }).count()).toBe(1);
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).click();
    await page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await cal.waitFor({ state: 'detached' });
    expect(await page.getByRole('heading', { name: 'Nouveau — Consultation' }).count()).toBe(1);
    await page.getByRole('button', { name: 'Ouvrir le calendrier pour Date' }).click();
    await cal.getByRole('button', { name: "Aujourd'hui" }).click();
    await expect.poll(() => date().inputValue()).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    await page.getByRole('button', { name: 'Annuler', exact: true }).click();
    await page
      .getByRole('dialog', { name: 'Modifications non enregistrées' })
      .getByRole('button', { name: 'Abandonner' })
      .click();
  });
});

describe('entraînement', () => {
  surOrdinateur();

  it('« S’entraîner sur ce formulaire » passe le module en formation : fiches isolées, sans journal', async () => {
    await ouvrirModule(page, 'module3');
    await nouveau(page, 'Rendez-vous');
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await page.getByText('Aucun élément enregistré dans Rendez-vous et accueil.').waitFor();
    await nouveau(page, 'Rendez-vous');
    expect(await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).count()).toBe(0);
    await champ(page, 'module3', 'heure_rdv').fill('11:00');
    await champ(page, 'module3', 'patient_nom').fill('Élève');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    const [fiche] = await lireTable(page, 'rendez_vous_cabinet');
    expect(fiche).toMatchObject({ patient_nom: 'Élève', est_formation: true });
    expect((await lireJournal(page)).filter((e) => e.cible.startsWith('rendez_vous_cabinet'))).toEqual([]);
    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await page.getByText('Aucun élément enregistré dans Rendez-vous et accueil.').waitFor();
  });
});

describe('formulaire sur téléphone', () => {
  it('barre contextuelle, colonnes demi-largeur et pas de ligne d’aide', async () => {
    const tel = await pageConnectee(env.navigateur, env.serveur.url, TELEPHONE);
    await ouvrirModule(tel, 'module2', true);
    await tel.getByRole('button', { name: 'Créer le premier élément' }).click();
    await expect
      .poll(() => tel.locator('.korval-barre-contexte').textContent())
      .toBe('RetourNouveau — ConsultationAnnuler');
    const largeur = (cle: string) =>
      tel.locator(`[data-cle="${cle}"]`).evaluate((e) => Math.round(e.getBoundingClientRect().width));
    const [num, date, patient] = [
      await largeur('numero_consult'),
      await largeur('date_consult'),
      await largeur('patient_nom'),
    ];
    expect(num).toBe(date);
    expect(Math.abs(patient - 2 * num)).toBeLessThanOrEqual(2);
    expect(await tel.locator('.korval-champ-aide').first().isVisible()).toBe(false);
    await capturer(tel, 'module-formulaire-consultation-375');
    await tel.context().close();
  });
});
