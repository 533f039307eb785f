// First start, set-up draft, sign-in and the three ways the principal device locks.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { rmSync } from 'node:fs';
import { lancerChromiumPersistant } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import {
  attendreTableauDeBord,
  creerProprietaireViaEcran,
  deverrouiller,
  nouvellePage,
  PIN_TEST,
  saisirPin,
  verrouiller,
} from '../outils/application';

const env = environnementNavigateur();

const stockageLocal = (page: Page) => page.evaluate(() => JSON.stringify({ ...localStorage }));
const erreur = (page: Page) => page.getByRole('alert').textContent();

describe('installation du propriétaire', () => {
  it('reprend le brouillon après un rechargement, sans jamais écrire le PIN', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url);
    await expect.poll(() => page.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe('proprietaire');
    await expect.poll(() => page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue()).toBe('CG');

    await page.getByLabel('Identifiant du Propriétaire *').fill('');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await expect.poll(() => erreur(page)).toBe("L'identifiant Propriétaire est obligatoire.");

    await page.getByLabel('Identifiant du Propriétaire *').fill('Docteur');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').pressSequentially('48a29');
    await expect.poll(() => page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('4829');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await expect.poll(() => erreur(page)).toBe('Le code PIN doit comporter exactement 6 chiffres.');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('482913');
    await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').selectOption('SN');
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    await expect.poll(() => page.getByLabel('Ville de signature').inputValue()).toBe('Brazzaville');
    await expect.poll(() => page.getByLabel('Fonction du signataire').inputValue()).toBe('Le Directeur');
    await page.getByLabel('Nom de votre structure').fill('Clinique Espoir');
    await page.getByLabel('Ville de signature').fill('Dakar');
    await page.getByLabel('Nom complet du signataire').fill('Dr Awa Ndiaye');
    // The draft holds the last field typed: only then does its lack of the PIN mean something,
    // and only then may the page be reloaded.
    await expect.poll(() => stockageLocal(page)).toContain('Dr Awa Ndiaye');
    expect(await stockageLocal(page)).not.toContain('482913');

    await page.reload();
    await expect.poll(() => page.getByLabel('Nom de votre structure').inputValue()).toBe('Clinique Espoir');
    await expect.poll(() => page.getByLabel('Ville de signature').inputValue()).toBe('Dakar');
    await expect.poll(() => page.getByLabel('Nom complet du signataire').inputValue()).toBe('Dr Awa Ndiaye');
    await page.getByRole('button', { name: 'Précédent' }).click();
    await expect.poll(() => page.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe('Docteur');
    await expect.poll(() => page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue()).toBe('SN');
    await expect.poll(() => page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('');

    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('482913');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await attendreTableauDeBord(page);
    await page.getByRole('heading', { name: 'Tableau de bord — Clinique Espoir' }).waitFor();
    await expect.poll(() => page.getByText('Sénégal · FCFA · Session :').count()).toBe(1);
    await expect.poll(() => stockageLocal(page)).not.toContain('korval-assistant-draft-v1');
    expect(await stockageLocal(page)).not.toContain('482913');

    await page.getByRole('button', { name: 'Audit' }).click();
    const ligne = page.getByRole('row').filter({ hasText: 'INITIALISATION' });
    await ligne.waitFor();
    await expect.poll(() => ligne.textContent()).toContain('appareil_maitre');
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
    await page.context().close();
  });
});

describe('session', () => {
  it('reste ouverte au rechargement, s’ouvre verrouillée au redémarrage', async () => {
    const { contexte, dossier } = await lancerChromiumPersistant();
    try {
      const page = await contexte.newPage();
      await page.goto(env.serveur.url);
      await creerProprietaireViaEcran(page, { identifiant: 'Docteur' });
      await page.reload();
      await attendreTableauDeBord(page);
      // Still the same account's session, not a lock screen.
      const titreVerrou = (p: Page) => p.getByRole('button', { name: 'Verrouiller la session' }).getAttribute('title');
      await expect.poll(() => titreVerrou(page)).toBe('Verrouiller (Docteur)');
      await contexte.close();

      const { contexte: second } = await lancerChromiumPersistant(dossier);
      try {
        const apres = await second.newPage();
        await apres.goto(env.serveur.url);
        await apres.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.').waitFor();
        expect(await apres.getByRole('heading', { name: /^Tableau de bord/ }).count()).toBe(0);
        await deverrouiller(apres, PIN_TEST, 'docteur');
        await expect.poll(() => titreVerrou(apres)).toBe('Verrouiller (Docteur)');
      } finally {
        await second.close();
      }
    } finally {
      rmSync(dossier, { recursive: true, force: true });
    }
  });

  it('verrouillage manuel, PIN faux puis juste, et tous les messages de refus', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url);
    await creerProprietaireViaEcran(page, { identifiant: 'Docteur' });
    await expect
      .poll(() => page.getByRole('button', { name: 'Verrouiller la session' }).getAttribute('title'))
      .toBe('Verrouiller (Docteur)');
    await verrouiller(page);
    await page.getByText('Session verrouillée manuellement.').waitFor();
    const compte = page.getByLabel('Compte *');
    await expect.poll(() => compte.evaluate((e) => e.tagName)).toBe('INPUT');
    await expect.poll(() => compte.inputValue()).toBe('Docteur');

    const pin = page.getByLabel('Code PIN (6 chiffres) *');
    const statut = page.locator('#verrou-statut');
    await expect.poll(() => statut.textContent()).toBe('Saisissez vos 6 chiffres');
    await pin.pressSequentially('12a45b6');
    await expect.poll(() => pin.inputValue()).toBe('12456');
    await expect.poll(() => statut.textContent()).toBe('5 / 6 chiffres saisis');
    await expect.poll(() => page.locator('.korval-points-pin .plein').count()).toBe(5);
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await expect.poll(() => erreur(page)).toBe('Saisissez votre code PIN personnel à 6 chiffres.');
    await pin.pressSequentially('7');
    await expect.poll(() => erreur(page)).toBe('');
    // Emptied, not removed: the live region stays for the next message.
    expect(await page.getByRole('alert').count()).toBe(1);
    await expect.poll(() => statut.textContent()).toBe('PIN complet — prêt à déverrouiller');

    await compte.fill('   ');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await expect.poll(() => erreur(page)).toBe('Sélectionnez ou saisissez votre identifiant.');
    await saisirPin(page, '123456', 'inconnu');
    await page.getByText('Identifiant introuvable sur cet appareil.').waitFor();

    await saisirPin(page, '654321', 'docteur');
    await page.getByText('Code PIN incorrect. Veuillez réessayer.').waitFor();
    await expect.poll(() => pin.inputValue()).toBe('');
    expect(await page.evaluate(() => sessionStorage.getItem('korval-session-uid'))).toBeNull();

    await deverrouiller(page, PIN_TEST, 'DOCTEUR');
    await expect
      .poll(() => page.evaluate(() => sessionStorage.getItem('korval-session-uid')))
      .toMatch(/^[0-9a-f-]{36}$/);
    await page.context().close();
  });
});

describe('verrouillage automatique (horloge contrôlée)', () => {
  const masquer = (page: Page, masque: boolean) =>
    page.evaluate((m) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (m ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, masque);

  const idSession = (page: Page) => page.evaluate(() => sessionStorage.getItem('korval-session-uid'));
  const aideOuverte = (page: Page) => page.getByRole('heading', { name: /^Aide interactive hors ligne/ }).waitFor();

  async function pageAvecHorloge(): Promise<Page> {
    const contexte = await env.navigateur.newContext({ viewport: { width: 1366, height: 900 } });
    const page = await contexte.newPage();
    await page.clock.install();
    await page.goto(env.serveur.url);
    await creerProprietaireViaEcran(page);
    return page;
  }

  it('verrouille après 15 minutes sans activité, pas avant', async () => {
    const page = await pageAvecHorloge();
    await page.clock.runFor(14 * 60_000);
    await page.getByRole('button', { name: 'Aide' }).click();
    await aideOuverte(page);
    await page.clock.runFor(14 * 60_000);
    // A lock forgets the session at once, before the lock screen is drawn: the session still
    // being there shows no check has locked.
    expect(await idSession(page)).not.toBeNull();
    expect(await page.getByRole('button', { name: 'Verrouiller la session' }).count()).toBe(1);
    await page.clock.runFor(60_000 + 15_000);
    await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
    expect(await idSession(page)).toBeNull();
    await deverrouiller(page);
    await page.context().close();
  });

  it('verrouille au retour après 20 minutes en arrière-plan, pas après 10', async () => {
    const page = await pageAvecHorloge();
    await page.clock.pauseAt(Date.now() + 60_000);
    await masquer(page, true);
    await page.clock.setSystemTime(Date.now() + 11 * 60_000);
    await masquer(page, false);
    await page.getByRole('button', { name: 'Aide' }).click();
    await aideOuverte(page);
    expect(await idSession(page)).not.toBeNull();
    expect(await page.getByRole('button', { name: 'Verrouiller la session' }).count()).toBe(1);

    await masquer(page, true);
    await page.clock.setSystemTime(Date.now() + 32 * 60_000);
    await masquer(page, false);
    await page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.').waitFor();
    await page.context().close();
  });
});
