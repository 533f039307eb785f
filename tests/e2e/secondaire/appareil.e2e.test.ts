// A collaborator's phone in Chromium against the real LAN host tool serving the built
// application, on a non-secure origin (clinique.lan mapped to loopback): joining with an
// invitation and the first-access personalisation, working in a module, refusals, the host
// going away and coming back, version conflicts, revocation and a new tab.
import { mkdirSync } from 'node:fs';
import type { Browser, Page } from 'playwright-core';
import { capturer, DOSSIER_CAPTURES } from '../outils/navigateur';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  sonder,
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
  mkdirSync(DOSSIER_CAPTURES, { recursive: true });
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
  await page
    .getByRole('button', { name: /^(Ajouter Consultation|Créer le premier élément)$/ })
    .first()
    .click();
  await sonder(() => champ(page, 'numero_consult').inputValue()).not.toBe('');
  await champ(page, 'patient_nom').fill('Awa Ngoma');
  await champ(page, 'praticien').fill('Dr. Oba');
  await champ(page, 'motif_consult').fill('Fièvre');
  await champ(page, 'diagnostic').fill(diagnostic);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

async function modifierFiche(page: Page, id: string, diagnostic: string): Promise<void> {
  await page
    .locator(`.korval-liste tbody tr[data-id="${id}"]`)
    .getByRole('button', { name: /^Actions pour / })
    .click();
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
    await capturer(page, 'secondaire-premier-acces');
    await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    // Refused before any hashing or request.
    await page.getByText('Choisissez un PIN personnel différent du PIN initial.').waitFor();

    await page.getByLabel('Nouveau PIN (6 chiffres) *').fill('975310');
    await page.getByLabel('Confirmer le nouveau PIN *').fill('975310');
    await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await attendreTableauDeBordWifi(page);
    await sonder(() => bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe · Bienvenu Mabiala (');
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
    await sonder(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
    await sonder(() => lignes(page).count()).toBe(1);
    await modifierFiche(page, (await lignes(page).first().getAttribute('data-id'))!, 'Grippe saisonnière');
    await sonder(() => message(page).textContent()).toBe('Modifications enregistrées.');

    const tires = upserts((await principal.tirer()).mutations);
    expect(tires.map((r) => [r.diagnostic, r.version_enregistrement])).toEqual([
      ['Paludisme', 1],
      ['Grippe saisonnière', 2],
    ]);
    expect(tires[0]!.id).toBe(tires[1]!.id);
    expect(await lignes(page).count()).toBe(1);
  });

  it.each([
    ['un lecteur qui crée', EQUIPE.lecteur, 'Rôle Lecteur : accès strictement en lecture seule.'],
    [
      'un opérateur qui supprime',
      EQUIPE.operateur,
      'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.',
    ],
  ])("l'hôte refuse %s : le message de l'hôte, rien en attente, la liste intacte", async (_cas, compte, attendu) => {
    principal = await lancerPrincipal({ consultations_medicales: [consultation('f-0001', 'Paludisme')] });
    const lecteur = compte.role === 'lecteur';
    let roleDeLaPage = compte.role;
    const page = await telephoneConnecte(navigateur, principal, compte, {
      // The device believes in a wider role than the host grants (a role lowered on the
      // principal since the last refresh): the host's refusal is what the user sees.
      avant: (p) =>
        p.route('**/api/wifi/snapshot*', async (route) => {
          // The whole snapshot, plain: a 304 or a delta would not carry the role to rewrite.
          const requete = route.request();
          const entetes: Record<string, string> = { ...requete.headers(), 'accept-encoding': 'identity' };
          delete entetes['if-none-match'];
          const adresse = new URL(requete.url().replace('clinique.lan', '127.0.0.1'));
          adresse.searchParams.delete('depuis');
          const reponse = await route.fetch({ url: adresse.toString(), headers: entetes });
          const corps = (await reponse.json()) as { compte?: { role?: string } };
          if (corps.compte) corps.compte.role = roleDeLaPage;
          await route.fulfill({ response: reponse, json: corps });
        }),
    });
    await ouvrirConsultations(page);
    await sonder(() => lignes(page).count()).toBe(1);
    if (lecteur) {
      // With its real role the reader is offered no way to write.
      expect(await page.getByRole('button', { name: 'Ajouter Consultation' }).count()).toBe(0);
    }
    roleDeLaPage = 'gestionnaire';
    await page.getByRole('button', { name: 'Synchroniser' }).click();
    if (lecteur) {
      await page.getByRole('button', { name: 'Ajouter Consultation' }).waitFor();
      await nouvelleConsultation(page, 'Grippe');
    } else {
      await lignes(page)
        .first()
        .getByRole('button', { name: /^Actions pour / })
        .click();
      await page.getByRole('button', { name: 'Supprimer', exact: true }).click();
      await page.getByRole('button', { name: 'Confirmer la suppression' }).click();
    }
    await sonder(() => message(page).textContent()).toBe(attendu);
    expect(await lireFile(page)).toEqual([]);
    expect((await principal.tirer()).mutations).toEqual([]);
    if (!lecteur) expect(await lignes(page).count()).toBe(1);
  });

  it("l'hôte s'arrête en plein travail : trois changements attendent dans l'ordre, partent à son retour, sans doublon", async () => {
    principal = await lancerPrincipal({ consultations_medicales: [consultation('f-0001', 'Paludisme')] });
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    await ouvrirConsultations(page);
    await principal.arreter();
    await nouvelleConsultation(page, 'Angine');
    const horsLigne = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
    await sonder(() => message(page).textContent()).toBe(horsLigne);
    await nouvelleConsultation(page, 'Otite');
    await sonder(() => lignes(page).count()).toBe(3);
    await modifierFiche(page, 'f-0001', 'Paludisme grave');
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(3);
    await sonder(() => bandeau(page).textContent()).toContain('Hors ligne (brouillons locaux actifs)');
    expect(await bandeau(page).textContent()).toContain('· 3 opération(s) en attente');
    await capturer(page, 'secondaire-hors-ligne');
    const file = await lireFile(page);
    expect(file.map((c) => (c.record as Record<string, unknown>).diagnostic)).toEqual([
      'Angine',
      'Otite',
      'Paludisme grave',
    ]);
    expect(file[2]).toMatchObject({ type: 'upsert', base_version: 1 });

    await principal.redemarrer();
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(0);
    await sonder(() => bandeau(page).textContent()).not.toContain('en attente');
    expect(await bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe');
    await page.getByRole('button', { name: 'Synchroniser' }).click();
    const tires = upserts((await principal.tirer()).mutations);
    expect(tires.map((r) => r.diagnostic)).toEqual(['Angine', 'Otite', 'Paludisme grave']);
    expect(new Set(tires.map((r) => r.op_uuid)).size).toBe(3);
    expect(tires[2]).toMatchObject({ id: 'f-0001', version_enregistrement: 2 });
    await sonder(() => lignes(page).count()).toBe(3);
  });

  it.each([
    ['Garder ma version locale', 'Paludisme compliqué', 'Paludisme compliqué'],
    ['Prendre la version distante', 'Paludisme compliqué', 'Paludisme confirmé au labo'],
  ])('une modification périmée donne un conflit 409 réglé par « %s »', async (bouton, saisi, retenu) => {
    principal = await lancerPrincipal({ consultations_medicales: [consultation('f-0001', 'Paludisme')] });
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    await ouvrirConsultations(page);
    await lignes(page)
      .first()
      .getByRole('button', { name: /^Actions pour / })
      .click();
    await page.getByRole('button', { name: "Modifier l'enregistrement" }).click();
    // Meanwhile another device changes the same record on the host.
    const autre = await principal.connecterDepuisNode(EQUIPE.gestionnaire);
    const ailleurs = await principal.hote.requete(
      '/api/wifi/mutate',
      {
        type: 'upsert',
        table: 'consultations_medicales',
        op_uuid: 'op-ailleurs',
        record: consultation('f-0001', 'Paludisme confirmé au labo'),
        base_version: 1,
      },
      autre,
    );
    expect(ailleurs.corps.record).toMatchObject({ version_enregistrement: 2 });
    await champ(page, 'diagnostic').fill(saisi);
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    const fenetre = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await fenetre.getByText('Conflit Wi-Fi (HTTP 409)').waitFor();
    await fenetre.getByRole('button', { name: bouton }).click();
    await fenetre.waitFor({ state: 'detached' });

    const tables = (await principal.hote.requete('/api/wifi/snapshot', undefined, autre)).corps.tables as Record<
      string,
      Record<string, unknown>[]
    >;
    const [fiche] = tables.consultations_medicales!;
    expect(fiche).toMatchObject({ diagnostic: retenu, version_enregistrement: bouton.startsWith('Garder') ? 3 : 2 });
    expect(tables.consultations_medicales).toHaveLength(1);
    expect(await lireFile(page)).toEqual([]);
  });

  it.each([
    [
      'cet appareil révoqué',
      (p: Principal, jeton: string) => p.hote.invoquer('revoquer_session_wifi', { token: jeton }),
    ],
    [
      'le compte désactivé',
      (p: Principal) =>
        p.publier({ comptes: p.comptes.map((c) => (c.id === EQUIPE.operateur.id ? { ...c, actif: false } : c)) }),
    ],
  ])('le principal ayant %s, le téléphone est déconnecté au rafraîchissement suivant', async (_cas, revoquer) => {
    principal = await lancerPrincipal();
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    const jeton = String(await page.evaluate(() => sessionStorage.getItem('korval-wifi-secondary-token')));
    await revoquer(principal, jeton);
    // One 4-second refresh, with room for a loaded machine.
    await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor({ timeout: 20_000 });
    await page.getByText('Session révoquée par le Propriétaire.').waitFor();
    expect(await page.evaluate(() => sessionStorage.getItem('korval-wifi-secondary-token'))).toBeNull();
  });

  it('un nouvel onglet exige une nouvelle connexion ; la file hors ligne survit et part après', async () => {
    principal = await lancerPrincipal();
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    const contexte = page.context();
    await ouvrirConsultations(page);
    await contexte.setOffline(true);
    await nouvelleConsultation(page, 'Rougeole');
    await sonder(() => lireFile(page).then((f) => f.length)).toBe(1);
    await page.close();
    await contexte.setOffline(false);

    const onglet = await contexte.newPage();
    await onglet.goto(`${principal.origine}/`);
    await onglet.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    expect((await principal.tirer()).mutations).toEqual([]);
    await onglet.getByRole('button', { name: 'Connexion directe' }).click();
    await onglet.getByLabel('Identifiant collaborateur *').fill(EQUIPE.operateur.identifiant);
    await onglet.getByLabel('Mot de passe personnel *').waitFor();
    await onglet.getByLabel('Code PIN personnel à 6 chiffres *').fill(EQUIPE.operateur.pin);
    // The salt answer says this account has no password: the empty field does not stop it.
    await onglet.getByRole('button', { name: "Se connecter à l'équipe" }).click();
    await attendreTableauDeBordWifi(onglet);
    await sonder(() => lireFile(onglet).then((f) => f.length)).toBe(0);
    const tires = upserts((await principal.tirer()).mutations);
    expect(tires.map((r) => r.diagnostic)).toEqual(['Rougeole']);
  });

  it("le bouton retour du téléphone ferme la fenêtre, quitte le formulaire sous garde, revient à l'écran précédent et ne sort jamais de l'application", async () => {
    principal = await lancerPrincipal();
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    // The system back, returned once the page has handled it: a back that left the
    // application would end this evaluation with the page.
    const retourSysteme = () =>
      page.evaluate(
        () =>
          new Promise<void>((ok) => {
            addEventListener('popstate', () => ok(), { once: true });
            history.back();
          }),
      );
    const adresse = page.url();
    await ouvrirConsultations(page);
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await champ(page, 'diagnostic').fill('Paludisme');
    const garde = page.getByRole('dialog', { name: 'Modifications non enregistrées' });
    await retourSysteme();
    await garde.waitFor();
    await retourSysteme();
    await garde.waitFor({ state: 'detached' });
    expect(await champ(page, 'diagnostic').inputValue()).toBe('Paludisme');
    await retourSysteme();
    await garde.getByRole('button', { name: 'Abandonner' }).click();
    await page.getByRole('button', { name: 'Créer le premier élément' }).waitFor();
    await retourSysteme();
    await attendreTableauDeBordWifi(page);
    for (let i = 0; i < 3; i++) await retourSysteme();
    expect(page.url()).toBe(adresse);
    await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
  });

  it('horloge du téléphone décalée de trois ans : la connexion tient et les dates viennent de l’hôte', async () => {
    principal = await lancerPrincipal();
    const decalage = 3 * 365 * 86_400_000;
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur, {
      avant: (p) =>
        p.addInitScript((ms) => {
          const Vrai = Date;
          class Decale extends Vrai {
            constructor(...args: unknown[]) {
              if (args.length) super(...(args as [number]));
              else super(Vrai.now() + ms);
            }
            static override now() {
              return Vrai.now() + ms;
            }
          }
          (globalThis as unknown as { Date: DateConstructor }).Date = Decale as unknown as DateConstructor;
        }, decalage),
    });
    expect(await page.evaluate(() => new Date().getFullYear())).toBeGreaterThan(new Date().getFullYear() + 2);
    await ouvrirConsultations(page);
    await nouvelleConsultation(page, 'Angine');
    await sonder(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
    const [fiche] = upserts((await principal.tirer()).mutations);
    expect(Math.abs(Date.parse(String(fiche!.modifie_le)) - Date.now())).toBeLessThan(600_000);
    // Two refreshes later the device is still signed in and online: the host answers both.
    for (let i = 0; i < 2; i++) {
      const reponse = await page.waitForResponse((r) => r.url().includes('/api/wifi/snapshot'), { timeout: 20_000 });
      expect([200, 304]).toContain(reponse.status());
    }
    await sonder(() => bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe');
    expect(await page.evaluate(() => sessionStorage.getItem('korval-wifi-secondary-token'))).not.toBeNull();
  });

  it('connexion directe sur un téléphone lent (processeur ralenti 4×, 375 × 812) : durée affichée', async () => {
    principal = await lancerPrincipal();
    const contexte = await navigateur.newContext({
      viewport: TELEPHONE,
      locale: 'fr-FR',
      isMobile: true,
      hasTouch: true,
    });
    const page = await contexte.newPage();
    await page.goto(`${principal.origine}/`);
    await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    const cdp = await contexte.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const { gestionnaire } = EQUIPE;
    await page.getByRole('button', { name: 'Connexion directe' }).click();
    await page.getByLabel('Identifiant collaborateur *').fill(gestionnaire.identifiant);
    await page.getByLabel('Mot de passe personnel *').fill(gestionnaire.motDePasse);
    await page.getByLabel('Code PIN personnel à 6 chiffres *').fill(gestionnaire.pin);
    const debut = Date.now();
    await page.getByRole('button', { name: "Se connecter à l'équipe" }).click();
    await page.getByTestId('bandeau-wifi').waitFor({ timeout: 110_000 });
    await attendreTableauDeBordWifi(page);
    const duree = Date.now() - debut;
    console.log(
      `Connexion collaborateur (sel, 2 PBKDF2 de 600 000 itérations en JavaScript, processeur ralenti 4×) : ${duree} ms`,
    );
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    // Signed in as that account, online, with a session the host knows.
    expect(await bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe');
    expect(await page.locator('.korval-accueil').innerText()).toContain(`${gestionnaire.nom_complet} (Gestionnaire`);
    const statut = await page.evaluate(async () => {
      const jeton = sessionStorage.getItem('korval-wifi-secondary-token');
      const r = await fetch('/api/wifi/snapshot', { headers: { Authorization: `Bearer ${jeton}` } });
      return r.status;
    });
    expect(statut).toBe(200);
  });

  it('le mode formation travaille dans le stockage du navigateur, jamais sur l’hôte', async () => {
    principal = await lancerPrincipal();
    const page = await telephoneConnecte(navigateur, principal, EQUIPE.operateur);
    await ouvrirConsultations(page);
    await page.getByRole('button', { name: 'Créer le premier élément' }).click();
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await nouvelleConsultation(page, 'Cas d’école');
    await sonder(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
    await sonder(() => lignes(page).count()).toBe(1);
    expect(await lireFile(page)).toEqual([]);
    expect((await principal.tirer()).mutations).toEqual([]);
    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await page.getByRole('button', { name: 'Créer le premier élément' }).waitFor();
    expect(await lignes(page).count()).toBe(0);
  });
});
