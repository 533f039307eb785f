// The team screen in Chromium, with the real LAN host tool behind the native bridge: creating
// a collaborator (refusals first), the invitation block and its QR code read back by zbarimg,
// starting the host, a device signing in from outside, its session listed and revoked, the
// account revoked. Screenshots land in test-results/captures/.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hacherSecret } from '../../../client/store/comptes';
import { MSG_LIEN_SANS_PARTAGE } from '../../../client/team/invitations';
import { creerProprietaireViaEcran, ORDINATEUR, TELEPHONE } from '../outils/application';
import { environnementNavigateur } from '../outils/environnement';
import { capturer, DOSSIER_CAPTURES } from '../outils/navigateur';
import { lancerHoteDev, type HoteDev } from './hoteDev';

const env = environnementNavigateur();
let hote: HoteDev;

beforeAll(async () => {
  hote = await lancerHoteDev();
  mkdirSync(DOSSIER_CAPTURES, { recursive: true });
});
afterAll(async () => {
  await hote?.fermer();
});

/** A page whose window.__KORVAL_NATIF__ reaches the host tool through Node. */
async function pageBureau(): Promise<Page> {
  const contexte = await env.navigateur.newContext({ viewport: ORDINATEUR, locale: 'fr-FR', deviceScaleFactor: 2 });
  await contexte.exposeBinding('__korvalNatif', async (_source, nom: string, args: Record<string, unknown>) => {
    try {
      return { ok: true, valeur: await hote.invoquer(nom, args) };
    } catch (e) {
      return { ok: false, erreur: e instanceof Error ? e.message : String(e) };
    }
  });
  await contexte.addInitScript(() => {
    const w = window as unknown as Record<string, unknown>;
    w.__KORVAL_NATIF__ = {
      invoquer: async (nom: string, args: unknown) => {
        const r = (await (w.__korvalNatif as (n: string, a: unknown) => Promise<Record<string, unknown>>)(
          nom,
          args,
        )) as {
          ok: boolean;
          valeur?: unknown;
          erreur?: string;
        };
        if (!r.ok) throw new Error(r.erreur);
        return r.valeur ?? null;
      },
    };
  });
  await contexte.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await contexte.newPage();
  await page.goto(env.serveur.url);
  return page;
}

const banniere = (page: Page) => page.locator('.korval-equipe-wifi .korval-message').textContent();

async function lireQr(page: Page, nom: string): Promise<string> {
  const chemin = join(DOSSIER_CAPTURES, `${nom}.png`);
  await page.locator('.korval-equipe-qr img').screenshot({ path: chemin });
  return execFileSync('zbarimg', ['--raw', '-q', chemin], { stdio: ['ignore', 'pipe', 'ignore'] })
    .toString('utf8')
    .trim();
}

describe('écran Équipe & Wi-Fi local', () => {
  it('collaborateur, invitation, partage Wi-Fi, appareil connecté puis révoqué', async () => {
    const page = await pageBureau();
    await creerProprietaireViaEcran(page, { identifiant: 'dr.awa' });
    await page
      .getByRole('link', { name: /Équipe/ })
      .or(page.getByRole('button', { name: /Équipe/ }))
      .first()
      .click();
    await page.getByRole('heading', { name: 'Partage Wi-Fi local multi-appareils' }).waitFor();
    expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 ');
    expect(await page.locator('.korval-equipe-wifi .korval-badge').textContent()).toBe('Serveur Wi-Fi arrêté');

    // Refusals keep the form as typed.
    await page.getByLabel('Nom complet *').fill('Jean Dupont');
    await page.getByLabel('Identifiant *').fill('Jean.Dupont');
    await page.getByLabel('Mot de passe *').fill('secret');
    await page.getByLabel('PIN (6 chiffres) *').pressSequentially('12a45');
    expect(await page.getByLabel('PIN (6 chiffres) *').inputValue()).toBe('1245');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    await expect
      .poll(() => banniere(page))
      .toBe(
        "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
      );
    expect(await page.getByLabel('Nom complet *').inputValue()).toBe('Jean Dupont');
    await page.getByLabel('Identifiant *').fill('DR.AWA');
    await page.getByLabel('PIN (6 chiffres) *').fill('246810');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    await expect.poll(() => banniere(page)).toBe('Cet identifiant existe déjà sur cet appareil.');

    await page.getByLabel('Identifiant *').fill('Jean.Dupont');
    await page.getByLabel('N° WhatsApp').fill('+242 06 555 01 02');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    await expect
      .poll(() => banniere(page), { timeout: 30000 })
      .toMatch(/^Collaborateur créé \(premier accès protégé\)/);
    expect(await page.getByLabel('Nom complet *').inputValue()).toBe('');
    expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 555 01 02');
    const code = /Invitation (\d{6})/.exec((await banniere(page)) ?? '')![1]!;
    expect(await page.locator('.korval-equipe-code').textContent()).toBe(`Code d'invitation 15 minutes : ${code}`);
    // Sharing off: the page's own address opens nothing on a phone, so no link leaves the screen.
    expect(await page.locator('.korval-equipe-sans-lien').textContent()).toBe(MSG_LIEN_SANS_PARTAGE);
    expect(await page.locator('.korval-equipe-qr').count()).toBe(0);
    expect(
      await page.getByRole('button', { name: /Copier le lien|Copier l'invitation|Envoyer sur WhatsApp/ }).count(),
    ).toBe(0);
    const ligne = page.getByRole('row', { name: /jean\.dupont/ });
    expect(await ligne.locator('.korval-badge').allTextContents()).toEqual(['À personnaliser', 'Actif']);
    await capturer(page, 'equipe-invitation');

    // Sharing on: the displayed link and QR code move to the host's address.
    await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click();
    await expect
      .poll(() => page.locator('.korval-equipe-wifi .korval-badge').textContent())
      .toMatch(/^Actif · http:\/\/127\.0\.0\.1:\d+$/);
    const base = hote.url;
    // The badge follows the host's state at once; the message comes after the journal entry.
    await expect
      .poll(() => banniere(page))
      .toBe(
        `Partage Wi-Fi local actif sur ${base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
      );
    expect(await lireQr(page, 'equipe-qr-hote')).toBe(`${base}/rejoindre-equipe?invite=${code}`);
    // The message the collaborator receives carries the host's link.
    await page.getByRole('button', { name: "Copier l'invitation" }).click();
    await expect.poll(() => banniere(page)).toBe("Message d'invitation copié dans le presse-papiers.");
    const recu = await page.evaluate(() => navigator.clipboard.readText());
    expect(recu.split('\n')[10]).toBe(`${base}/rejoindre-equipe?invite=${code}`);
    expect(recu).toContain(`Code d'invitation : *${code}*`);

    // A device joins and signs in for the first time with the owner-given credentials.
    expect((await hote.requete('/api/wifi/rejoindre', { code })).statut).toBe(200);
    const sel = String((await hote.requete('/api/wifi/salt?identifiant=jean.dupont')).corps.sel_hex);
    const connexion = await hote.requete('/api/wifi/login', {
      identifiant: 'jean.dupont',
      pin_hash_hex: await hacherSecret('246810', sel),
      mot_de_passe_hash_hex: await hacherSecret('secret', sel),
      code_invite: code,
      nouveau_sel_hex: 'c0ffee00c0ffee00c0ffee00c0ffee00',
      nouveau_pin_hash_hex: 'ab'.repeat(32),
      nouveau_mdp_hash_hex: 'cd'.repeat(32),
      device_label: 'Tecno Spark 10',
    });
    expect(connexion.statut).toBe(200);
    await page.getByRole('heading', { name: 'Appareils secondaires connectés (1)' }).waitFor({ timeout: 10000 });
    await expect
      .poll(() => ligne.locator('.korval-badge').allTextContents(), { timeout: 10000 })
      .toEqual(['Personnalisé', 'Actif']);
    await capturer(page, 'equipe-partage-actif');

    await page.getByRole('button', { name: 'Révoquer cet appareil' }).click();
    await expect
      .poll(() => banniere(page))
      .toBe('Appareil « jean.dupont (Tecno Spark 10) » déconnecté et révoqué immédiatement.');
    expect((await hote.requete('/api/wifi/snapshot', undefined, String(connexion.corps.token))).statut).toBe(401);

    await ligne.getByRole('button', { name: 'Révoquer' }).click();
    await expect.poll(() => banniere(page)).toBe('Accès de jean.dupont révoqué immédiatement.');
    expect(await ligne.locator('.korval-badge').allTextContents()).toEqual(['Personnalisé', 'Révoqué']);
    expect((await hote.requete('/api/wifi/salt?identifiant=jean.dupont')).statut).toBe(403);

    // The code was consumed on the host: the owner's check now refuses it.
    await page.getByPlaceholder('Code à 6 chiffres').fill(code);
    await page.getByRole('button', { name: "Valider l'invitation" }).click();
    await expect.poll(() => banniere(page)).toBe('Cette invitation a déjà été utilisée.');

    await page.getByRole('button', { name: 'Arrêter le partage Wi-Fi' }).click();
    await expect
      .poll(() => banniere(page))
      .toBe('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
    expect(await page.locator('.korval-equipe-wifi .korval-badge').textContent()).toBe('Serveur Wi-Fi arrêté');
    await page.context().close();
  });

  it('dans un navigateur sans commandes natives, et sur téléphone', async () => {
    const contexte = await env.navigateur.newContext({
      viewport: TELEPHONE,
      locale: 'fr-FR',
      isMobile: true,
      hasTouch: true,
    });
    const page = await contexte.newPage();
    await page.goto(env.serveur.url);
    await creerProprietaireViaEcran(page, { identifiant: 'dr.awa' });
    await page
      .getByRole('button', { name: /Plus|Menu/ })
      .last()
      .click();
    await page
      .getByRole('button', { name: /Équipe/ })
      .or(page.getByRole('link', { name: /Équipe/ }))
      .first()
      .click();
    await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click();
    await expect
      .poll(() => banniere(page))
      .toBe(
        "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
      );
    await capturer(page, 'equipe-telephone');
    await contexte.close();
  });
});
