// The typical request, end to end: the desktop program as principal (WebKitWebDriver), the
// owner sets up the practice, two collaborators and their invitations, LAN sharing on; two
// Chromium phones on a non-secure origin (clinique.lan mapped to loopback) join. A consultation
// recorded on one phone reaches the principal's store with its CREATION entry in the
// collaborator's name and the other phone's list; the principal's edit makes the phone's stale
// edit a conflict; the owner revokes the phone and it is signed out. The delays are printed.
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import { arreterEcran, nouvelleMaison } from '../bureau/programmeBureau';
import { ARGS_CHROMIUM } from '../outils/navigateur';
import { compte } from './clinique';
import { Principal, principalDisponible } from './principal';
import { dormir } from './suivi';

const NOM_HOTE = 'clinique.lan';
const TABLE = 'consultations_medicales';
const INFIRMIER = { ...compte('infirmier.b', 'operateur'), nomComplet: 'Bienvenu Mabiala', motDePasse: 'initial-1' };
const ACCUEIL = { ...compte('accueil.o', 'operateur'), nomComplet: 'Olga Ngoma', motDePasse: 'initial-2' };

let navigateur: Browser | undefined;
let principal: Principal | undefined;

afterAll(async () => {
  await navigateur?.close();
  await principal?.fermer();
  arreterEcran();
});

const champ = (page: Page, cle: string) => page.locator(`#champ-module2-${cle}`);
const lignes = (page: Page) => page.locator('.korval-liste tbody tr[data-id]');

/** Joins with the invitation link and sets the personal secrets at first access. */
async function rejoindre(page: Page, origine: string, code: string, c: typeof INFIRMIER, pin: string): Promise<void> {
  await page.goto(`${origine}/rejoindre-equipe?invite=${code}`);
  expect(await page.evaluate(() => isSecureContext)).toBe(false);
  await page.getByRole('button', { name: "Valider le code d'invitation" }).click();
  await page.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
  await page.getByLabel('Mot de passe initial (remis par le Propriétaire) *').fill(c.motDePasse);
  await page.getByLabel('Code PIN initial à 6 chiffres *').fill(c.pin);
  await page.getByLabel('Nouveau mot de passe personnel (6+ car.) *').fill('perso-2026');
  await page.getByLabel('Confirmer le nouveau mot de passe *').fill('perso-2026');
  await page.getByLabel('Nouveau PIN (6 chiffres) *').fill(pin);
  await page.getByLabel('Confirmer le nouveau PIN *').fill(pin);
  await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
  await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor({ timeout: 60000 });
}

async function ouvrirConsultations(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: 'Consult.' }).click();
  await page.locator('section[aria-label="Consultations et ordonnances"]').waitFor();
}

async function jusquA<T>(f: () => Promise<T | undefined | false>, ms = 30000): Promise<T> {
  for (const fin = Date.now() + ms; ;) {
    const v = await f();
    if (v) return v;
    if (Date.now() > fin) throw new Error('délai dépassé');
    await dormir(50);
  }
}

describe.skipIf(!principalDisponible)('la requête type, du téléphone au poste principal de bureau', () => {
  it('consultation saisie au téléphone, vue au bureau et sur l’autre téléphone, conflit, révocation', async () => {
    principal = await Principal.demarrer(nouvelleMaison());
    await principal.installerProprietaire();
    await principal.ouvrirEquipe();
    const codeInfirmier = await principal.creerCollaborateur(INFIRMIER);
    const codeAccueil = await principal.creerCollaborateur(ACCUEIL);
    const port = new URL(await principal.activerPartage()).port;
    const origine = `http://${NOM_HOTE}:${port}`;

    navigateur = await chromium.launch({
      executablePath: process.env.KORVAL_CHROMIUM ?? '/usr/bin/chromium',
      args: [...ARGS_CHROMIUM, `--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
    });
    const telephone = { viewport: { width: 375, height: 812 }, locale: 'fr-FR', isMobile: true, hasTouch: true };
    const [a, b] = await Promise.all([
      navigateur.newContext(telephone).then((c) => c.newPage()),
      navigateur.newContext(telephone).then((c) => c.newPage()),
    ]);
    await rejoindre(a, origine, codeInfirmier, INFIRMIER, '975310');
    await rejoindre(b, origine, codeAccueil, ACCUEIL, '864200');

    // The nurse records a consultation on phone A.
    await ouvrirConsultations(a);
    await ouvrirConsultations(b);
    await a
      .getByRole('button', { name: /^(Ajouter Consultation|Créer le premier élément)$/ })
      .first()
      .click();
    await expect.poll(() => champ(a, 'numero_consult').inputValue()).not.toBe('');
    await champ(a, 'patient_nom').fill('Awa Ngoma');
    await champ(a, 'praticien').fill('Dr. Oba');
    await champ(a, 'motif_consult').fill('Fièvre');
    await champ(a, 'diagnostic').fill('Paludisme simple');
    const enregistre = Date.now();
    await a.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect
      .poll(() => a.locator('.korval-ecran-module > .korval-message span').textContent())
      .toBe('Enregistrement créé avec succès.');

    const p = principal;
    const fiche = await jusquA(async () => (await p.lireTable(TABLE)).find((f) => f.diagnostic === 'Paludisme simple'));
    const auBureau = Date.now() - enregistre;
    const entree = (await p.lireJournal()).find((e) => e.cible === `${TABLE}:${String(fiche.id)}`);
    expect(entree).toMatchObject({ action: 'CREATION', utilisateur: INFIRMIER.identifiant });
    expect(fiche).toMatchObject({ patient_nom: 'Awa Ngoma', version_enregistrement: 1, est_formation: false });

    await jusquA(
      async () =>
        (await lignes(b)
          .and(b.locator(`[data-id="${String(fiche.id)}"]`))
          .count()) > 0,
    );
    const surB = Date.now() - enregistre;

    // Phone A opens the consultation for editing; meanwhile the principal edits it.
    await lignes(a)
      .first()
      .getByRole('button', { name: /^Actions pour / })
      .click();
    await a.getByRole('button', { name: "Modifier l'enregistrement" }).click();
    await p.modifierConsultation(String(fiche.id), 'Paludisme confirmé au labo');
    // The host holds the principal's version before phone A saves (read with phone B's session).
    const jetonB = await b.evaluate(() => sessionStorage.getItem('korval-wifi-secondary-token'));
    await jusquA(async () => {
      const r = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, {
        headers: { Authorization: `Bearer ${jetonB}` },
      });
      const tables = ((await r.json()) as { tables: Record<string, Record<string, unknown>[]> }).tables;
      return tables[TABLE]?.some((f) => f.id === fiche.id && f.version_enregistrement === 2);
    });
    await champ(a, 'diagnostic').fill('Paludisme grave');
    await a.getByRole('button', { name: 'Mettre à jour' }).click();
    const fenetre = a.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await fenetre.getByText('Conflit Wi-Fi (HTTP 409)').waitFor();
    await fenetre.getByRole('button', { name: 'Prendre la version distante' }).click();
    await fenetre.waitFor({ state: 'detached' });
    expect((await p.lireTable(TABLE)).find((f) => f.id === fiche.id)).toMatchObject({
      diagnostic: 'Paludisme confirmé au labo',
      version_enregistrement: 2,
    });

    // The owner revokes phone A: it is signed out at its next refresh; phone B stays in.
    await p.ouvrirEquipe();
    expect(await p.revoquerAppareil(INFIRMIER.nomComplet)).toContain('révoqué');
    await a.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor({ timeout: 20000 });
    await a.getByText('Session révoquée par le Propriétaire.').waitFor();
    expect(await b.getByRole('heading', { name: "Rejoindre l'équipe" }).count()).toBe(0);

    console.log(
      `[requête type] téléphone → magasin du principal : ${auBureau} ms ; téléphone → liste de l’autre téléphone : ${surB} ms`,
    );
  }, 400000);
});
