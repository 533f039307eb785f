// A collaborator's phone in Chromium against the real LAN host tool serving the built
// application, on a non-secure origin (clinique.lan mapped to loopback): joining with an
// invitation and the first-access personalisation, working in a module, refusals, the host
// going away and coming back, version conflicts, revocation and a new tab.
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  attendreTableauDeBordWifi,
  bandeau,
  champ,
  CODE_INVITATION,
  consultation,
  EQUIPE,
  lancerNavigateurLan,
  lancerPrincipal,
  lignes,
  lireFile,
  message,
  ouvrirConsultations,
  telephoneConnecte,
  TELEPHONE,
  type Principal,
} from './outils';

let navigateur: Browser;
let principal: Principal;

beforeAll(async () => {
  navigateur = await lancerNavigateurLan();
});
afterAll(async () => {
  await navigateur?.close();
});
afterEach(async () => {
  await Promise.all(navigateur.contexts().map((c) => c.close()));
  await principal?.fermer();
});

const upserts = (mutations: Record<string, unknown>[]) =>
  mutations.filter((m) => m.type === 'upsert').map((m) => m.record as Record<string, unknown>);

async function nouvelleConsultation(page: Page, diagnostic: string): Promise<void> {
  await page.getByRole('button', { name: /Nouveau|Créer le premier élément/ }).first().click();
  await expect.poll(() => champ(page, 'numero_consult').inputValue()).not.toBe('');
  await champ(page, 'patient_nom').fill('Awa Ngoma');
  await champ(page, 'praticien').fill('Dr. Oba');
  await champ(page, 'motif_consult').fill('Fièvre');
  await champ(page, 'diagnostic').fill(diagnostic);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

async function modifierPremiere(page: Page, diagnostic: string): Promise<void> {
  await lignes(page).first().getByRole('button', { name: /^Actions pour / }).click();
  await page.getByRole('button', { name: "Modifier l'enregistrement" }).click();
  await champ(page, 'diagnostic').fill(diagnostic);
  await page.getByRole('button', { name: 'Mettre à jour' }).click();
}

describe('appareil secondaire sur le Wi-Fi local', () => {
  it("rejoint l'équipe avec le code d'invitation et personnalise ses accès au premier accès", async () => {
    principal = await lancerPrincipal();
    const contexte = await navigateur.newContext({ viewport: TELEPHONE, locale: 'fr-FR', isMobile: true });
    const page = await contexte.newPage();
    await page.goto(`${principal.origine}/rejoindre-equipe?invite=${CODE_INVITATION}9999`);
    expect(await page.evaluate(() => isSecureContext)).toBe(false);
    await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    await page.getByText('KORVAL Santelia Pro · Centre médical Espoir').waitFor();
    // Pre-filled with the first six digits, nothing sent yet.
    expect(await page.getByLabel("Code d'invitation à 6 chiffres *").inputValue()).toBe(CODE_INVITATION);

    await page.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await page
      .getByText(
        `Invitation validée pour ${EQUIPE.infirmier.nom_complet}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`,
      )
      .waitFor();
    await page.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
    const identifiant = page.getByLabel('Identifiant collaborateur *');
    expect(await identifiant.inputValue()).toBe(EQUIPE.infirmier.identifiant);
    expect(await identifiant.getAttribute('readonly')).not.toBeNull();

    await page.getByLabel('Mot de passe initial (remis par le Propriétaire) *').fill(EQUIPE.infirmier.motDePasse);
    await page.getByLabel('Code PIN initial à 6 chiffres *').fill(EQUIPE.infirmier.pin);
    await page.getByLabel('Nouveau mot de passe personnel (6+ car.) *').fill('perso-2026');
    await page.getByLabel('Confirmer le nouveau mot de passe *').fill('perso-2026');
    await page.getByLabel('Nouveau PIN (6 chiffres) *').fill(EQUIPE.infirmier.pin);
    await page.getByLabel('Confirmer le nouveau PIN *').fill(EQUIPE.infirmier.pin);
    await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    // Refused before any hashing or request.
    await page.getByText('Choisissez un PIN personnel différent du PIN initial.').waitFor();

    await page.getByLabel('Nouveau PIN (6 chiffres) *').fill('975310');
    await page.getByLabel('Confirmer le nouveau PIN *').fill('975310');
    await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await attendreTableauDeBordWifi(page);
    await expect.poll(() => bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe · Bienvenu Mabiala (');
    await page.getByText('Wi-Fi synchronisé').waitFor();
    // Secondary device: none of the principal's administration.
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    const plus = page.getByRole('region', { name: 'Plus' });
    await plus.getByRole('button', { name: 'Déconnexion Wi-Fi' }).waitFor();
    expect(await plus.getByRole('button', { name: /Paramètres|Équipe|Audit/ }).count()).toBe(0);

    // The host took the new secrets and consumed the code; the old PIN no longer opens.
    const session = await principal.hote.requete('/api/wifi/salt?identifiant=infirmier.b');
    expect(session.corps).toMatchObject({ ok: true, premier_acces: false });
    expect(session.corps.sel_hex).not.toBe(principal.comptes[0]!.sel_hex);
    const rejoindre = await principal.hote.requete('/api/wifi/rejoindre', { code: CODE_INVITATION });
    expect(rejoindre.corps.erreur).toBe('Cette invitation a déjà été utilisée.');
  });

  it('un opérateur crée puis modifie une consultation : le tirage du principal la donne avec la bonne version', async () => {
    principal = await lancerPrincipal();
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    await ouvrirConsultations(page);
    await nouvelleConsultation(page, 'Paludisme');
    await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
    await expect.poll(() => lignes(page).count()).toBe(1);
    await modifierPremiere(page, 'Grippe saisonnière');
    await expect.poll(() => message(page).textContent()).toBe('Modifications enregistrées.');

    const tires = upserts((await principal.tirer()).mutations);
    expect(tires.map((r) => [r.diagnostic, r.version_enregistrement])).toEqual([
      ['Paludisme', 1],
      ['Grippe saisonnière', 2],
    ]);
    expect(tires[0]!.id).toBe(tires[1]!.id);
    expect(await lignes(page).count()).toBe(1);
  });
});
