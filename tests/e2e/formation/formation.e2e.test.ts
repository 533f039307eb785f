// The training screen through the real application: training mode and its isolated records
// (never counted on the dashboard), the evaluation and its best mark, the certificate and
// diploma windows and the PDF files they download, read back with poppler.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { moduleParId } from '../../../client/model/catalogue';
import { questionsEvaluation } from '../../../client/training/evaluation';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { attendreTableauDeBord, ORDINATEUR, pageConnectee, TELEPHONE, type Taille } from '../outils/application';
import { attendreMessage, insererFiches, ligne, lireTable } from '../module/outils';

const env = environnementNavigateur();
const dossier = mkdtempSync(join(tmpdir(), 'korval-formation-'));
let page: Page;
let apprenant: string;

/** Each scenario starts signed in on its own device, with these training results stored. */
async function demarrer(taille: Taille = ORDINATEUR, reussis: string[] = []): Promise<void> {
  page = await pageConnectee(env.navigateur, env.serveur.url, taille);
  apprenant = (await lireTable<{ nom_complet: string }>(page, 'comptes'))[0]!.nom_complet;
  const lignes = reussis.map((m) => ({
    id: `${apprenant}::${m}`,
    apprenant_id: apprenant,
    module_id: m,
    etat: 'reussi',
    note: 16,
    date_reussite: '02/03/2026',
    date_delivrance: '05/03/2026',
    reference: `CERT-SNT-${m.toUpperCase()}-8009`,
  }));
  if (lignes.length) await insererFiches(page, 'formation', lignes, false);
}

const navigation = () => page.getByRole('navigation', { name: 'Navigation principale' });
const carte = (moduleId: string) => page.getByRole('article', { name: moduleParId(moduleId).nom });
const banniere = () => page.locator('.korval-message-formation span');
const bandeauFormation = () => page.getByText('Mode formation — Données fictives isolées');

async function ouvrirFormation(): Promise<void> {
  await navigation().getByRole('button', { name: 'Formation', exact: true }).click();
  await page.getByRole('heading', { name: 'Formation officielle — KORVAL Santelia Pro' }).waitFor();
}

/** Screenshots wait for the page's images (icons, publisher images) to be drawn. */
async function capturerEcran(cible: Page, nom: string): Promise<void> {
  await cible.waitForFunction(() => Array.from(document.images).every((i) => i.complete && i.naturalWidth > 0));
  await capturer(cible, nom);
}

async function totalTableauDeBord(): Promise<string> {
  await navigation().getByRole('button', { name: 'Accueil', exact: true }).click();
  await attendreTableauDeBord(page);
  return (await page.getByTestId('total-enregistrements').textContent()) ?? '';
}

/** Answers the open evaluation with the first `justes` questions right. */
async function repondre(moduleId: string, justes: number, combien = 5): Promise<void> {
  const questions = questionsEvaluation(moduleParId(moduleId));
  for (const [i, q] of questions.slice(0, combien).entries()) {
    const choix = i < justes ? q.correcte : (q.correcte + 1) % 3;
    const groupe = page.getByRole('group', { name: `Question ${i + 1}/5 — ${q.question}` });
    await groupe.getByRole('radio', { name: q.options[choix], exact: true }).check();
  }
}

async function telecharger(bouton: string): Promise<{ nom: string; texte: string; info: string }> {
  const [telechargement] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: bouton }).click(),
  ]);
  const nom = telechargement.suggestedFilename();
  const chemin = join(dossier, nom);
  await telechargement.saveAs(chemin);
  return {
    nom,
    texte: execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '),
    info: execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }),
  };
}

describe('mode formation', () => {
  it('les fiches d’entraînement restent isolées et ne comptent pas au tableau de bord', async () => {
    await demarrer();
    await ouvrirFormation();
    await expect
      .poll(() => page.locator('.korval-formation-progression').textContent())
      .toBe(`Apprenant : ${apprenant} · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`);
    await expect.poll(() => carte('module1').locator('.korval-badge').textContent()).toBe('À commencer');
    await expect
      .poll(() => carte('module1').locator('p').textContent())
      .toBe("Exercice guidé sur « Dossier patient » · Fiches d'entraînement créées : 0 · Note : À évaluer");

    await carte('module1').getByRole('button', { name: "S'entraîner en mode formation" }).click();
    await page.locator('section[aria-label="Patients et dossiers"]').waitFor();
    await bandeauFormation().waitFor();
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await page.locator('#champ-module1-nom_complet').fill('Patient fictif');
    await page.locator('#champ-module1-telephone').fill('+242 06 111 22 33');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await attendreMessage(page, 'Enregistrement créé avec succès.');
    await expect.poll(() => ligne(page).count()).toBe(1);
    await capturerEcran(page, 'formation-mode-liste-1366');

    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await expect.poll(() => bandeauFormation().count()).toBe(0);
    await page.getByText('Aucun élément enregistré dans Patients et dossiers.').waitFor();
    const [fiche] = await lireTable(page, 'patients_dossiers');
    expect(fiche).toMatchObject({ nom_complet: 'Patient fictif', est_formation: true });
    expect(await lireTable(page, 'journal')).not.toContainEqual(expect.objectContaining({ action: 'CREATION' }));

    expect(await totalTableauDeBord()).toBe('0');
    await ouvrirFormation();
    await expect
      .poll(() => carte('module1').locator('p').textContent())
      .toContain("Fiches d'entraînement créées : 1 ·");
  });
});

describe('évaluation', () => {
  it('quatre réponses : rien n’est noté ; cinq justes : réussi ; puis 8/20 garde 20', async () => {
    await demarrer();
    await ouvrirFormation();
    await ouvrirModuleEtEvaluer('module1');
    await repondre('module1', 5, 4);
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await expect
      .poll(() => banniere().textContent())
      .toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    expect(await page.getByRole('heading', { name: /^Évaluation vérifiée — / }).count()).toBe(1);
    expect(await lireTable(page, 'formation')).toEqual([]);
    await capturerEcran(page, 'formation-evaluation-1366');

    await repondre('module1', 5);
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await expect
      .poll(() => banniere().textContent())
      .toBe(
        'Évaluation réussie pour « Patients et dossiers » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !',
      );
    await expect.poll(() => page.getByRole('heading', { name: /^Évaluation vérifiée — / }).count()).toBe(0);
    await expect.poll(() => carte('module1').locator('.korval-badge').textContent()).toBe('Réussi');
    const [premier] = await lireTable<Record<string, unknown>>(page, 'formation');
    expect(premier).toMatchObject({ id: `${apprenant}::module1`, etat: 'reussi', note: 20 });
    expect(premier!.reference).toMatch(/^CERT-SNT-MODULE1-\d{4}$/);

    await carte('module1').getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    await expect.poll(() => banniere().count()).toBe(0);
    // A fresh form: no answer kept from the previous attempt.
    expect(await page.locator('.korval-evaluation input:checked').count()).toBe(0);
    await repondre('module1', 2);
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await expect
      .poll(() => banniere().textContent())
      .toBe('Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    await expect.poll(() => carte('module1').locator('.korval-badge').textContent()).toBe('Réussi');
    await expect.poll(() => carte('module1').locator('p').textContent()).toMatch(/Note : 20\/20$/);
    expect(await lireTable(page, 'formation')).toEqual([premier]);
  });
});

async function ouvrirModuleEtEvaluer(moduleId: string): Promise<void> {
  await carte(moduleId).getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
  await page
    .getByRole('heading', { name: `Évaluation vérifiée — ${moduleParId(moduleId).nom} (notée sur 20)` })
    .waitFor();
}

describe('certificat et diplôme', () => {
  it('le certificat montre son aperçu et se télécharge en PDF A4 d’une page', async () => {
    await demarrer(ORDINATEUR, ['module1']);
    await ouvrirFormation();
    await carte('module1').getByRole('button', { name: 'Certificat officiel' }).click();
    const fenetre = page.getByRole('dialog', { name: 'Certificat de réussite KORVAL' });
    await fenetre.waitFor();
    await expect
      .poll(() => fenetre.getByTestId('apercu-titre').textContent())
      .toContain(
        `KORVAL certifie que ${apprenant} a réussi le module « Patients et dossiers » de KORVAL Santelia Pro avec la note vérifiée de 16/20.`,
      );
    await capturerEcran(page, 'formation-certificat-1366');

    const { nom, texte, info } = await telecharger('Télécharger en PDF officiel');
    expect(nom).toBe('Certificat-KORVAL-CERT-SNT-MODULE1-8009.pdf');
    expect(info).toMatch(/^Pages:\s+1$/m);
    expect(info).toMatch(/\(A4\)/);
    expect(texte).toContain('avec la note vérifiée de 16/20 (seuil requis : 14/20).');
    expect(texte).toContain('Réussite : 02/03/2026 Délivré le : 05/03/2026');
    expect(texte).toContain('Réf. CERT-SNT-MODULE1-8009 · Page 1 / 1');
    await expect.poll(() => fenetre.locator('.korval-message').textContent()).toBe(`Fichier « ${nom} » téléchargé.`);
    await fenetre.getByRole('button', { name: 'Fermer', exact: true }).click();
    await expect.poll(() => fenetre.count()).toBe(0);
  });

  it('le diplôme n’apparaît qu’avec les cinq modules réussis ; chaque ouverture a sa référence', async () => {
    await demarrer(ORDINATEUR, ['module1', 'module2', 'module3', 'module4']);
    await ouvrirFormation();
    await expect.poll(() => carte('module4').locator('.korval-badge').textContent()).toBe('Réussi');
    expect(await page.getByText('Diplôme officiel KORVAL de fin de formation acquis').count()).toBe(0);

    await ouvrirModuleEtEvaluer('module5');
    await repondre('module5', 4);
    await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await page.getByText('Diplôme officiel KORVAL de fin de formation acquis').waitFor();
    await expect
      .poll(() => page.locator('.korval-formation-progression').textContent())
      .toContain('Progression : 5 module(s) réussi(s) sur 5');
    await capturerEcran(page, 'formation-ecran-1366');

    const references: string[] = [];
    for (let i = 0; i < 2; i++) {
      await page.getByRole('button', { name: 'Ouvrir le diplôme officiel KORVAL' }).click();
      const fenetre = page.getByRole('dialog', { name: 'Diplôme officiel KORVAL' });
      await fenetre.waitFor();
      const reference = (await fenetre.locator('.korval-titre-references span').first().textContent()) ?? '';
      references.push(reference.replace('Réf. : ', ''));
      if (i === 0) {
        await capturerEcran(page, 'formation-diplome-1366');
        const { nom, texte, info } = await telecharger('Télécharger en PDF officiel');
        expect(nom).toBe(`Diplome-KORVAL-${references[0]}.pdf`);
        expect(info).toMatch(/^Pages:\s+1$/m);
        expect(texte).toContain('Parcours validé Intégralité des 5 modules métier');
      }
      await fenetre.getByRole('button', { name: 'Fermer', exact: true }).click();
    }
    expect(references[0]).toMatch(/^DIPL-SNT-\d{4}$/);
    expect(references[1]).toMatch(/^DIPL-SNT-\d{4}$/);
    expect(references[1]).not.toBe(references[0]);
  });

  it('téléphone : l’écran, puis le certificat, que le retour referme', async () => {
    await demarrer(TELEPHONE, ['module2']);
    const telephone = page;
    await telephone.getByRole('button', { name: 'Plus', exact: true }).click();
    await telephone.getByRole('region', { name: 'Plus' }).getByRole('button', { name: 'Formation' }).click();
    await telephone.getByRole('heading', { name: 'Formation officielle — KORVAL Santelia Pro' }).waitFor();
    await capturerEcran(telephone, 'formation-ecran-telephone');

    const consultations = telephone.getByRole('article', { name: moduleParId('module2').nom });
    await consultations.getByRole('button', { name: 'Certificat officiel' }).click();
    const fenetre = telephone.getByRole('dialog', { name: 'Certificat de réussite KORVAL' });
    await fenetre.getByText('CERT-SNT-MODULE2-8009').first().waitFor();
    await capturerEcran(telephone, 'formation-certificat-telephone');
    await telephone.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await expect.poll(() => fenetre.count()).toBe(0);
    expect(await telephone.getByRole('heading', { name: 'Formation officielle — KORVAL Santelia Pro' }).count()).toBe(
      1,
    );
  });
});
