// Backups and conflicts in Chromium: a backup exported through the settings screen opens
// with Node's own crypto module (an implementation independent of the page's WebCrypto), a
// damaged copy or a wrong phrase is refused with the store untouched, the right phrase
// restores; then the conflict window on a real package conflict.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { build } from 'vite';
import preact from '@preact/preset-vite';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { capturer } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { creerProprietaireViaEcran, nouvellePage, TELEPHONE } from '../outils/application';
import { demarrerServeurStatique, type ServeurStatique } from '../outils/serveurStatique';
import { dechiffrerAvecNode } from '../../../client/sync/outilsDeTest';
import type { BancSync } from './page/sync';

declare global {
  interface Window {
    bancSync: BancSync;
  }
}

const env = environnementNavigateur();
const PHRASE = 'Kinshasa-2026 é';
const INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
let dossier: string;

beforeAll(() => {
  dossier = mkdtempSync(join(tmpdir(), 'korval-sauvegarde-'));
});
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

async function ouvrirParametres(page: Page) {
  await page.getByRole('button', { name: 'Paramètres', exact: true }).first().click();
  await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}

const banniere = (page: Page) => page.locator('.korval-parametres > .korval-bandeau-message');
const dialogue = (page: Page) => page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });

async function compter(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('korval_com_korval_santelia');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    let n = 0;
    for (const t of [
      'patients_dossiers',
      'consultations_medicales',
      'rendez_vous_cabinet',
      'stock_pharmacie',
      'facturation_medicale',
    ]) {
      n += await new Promise<number>((ok) => {
        const r = db.transaction(t).objectStore(t).count();
        r.onsuccess = () => ok(r.result);
      });
    }
    db.close();
    return n;
  });
}

async function restaurer(page: Page, fichier: string, phrase: string) {
  await page.getByRole('button', { name: 'Restaurer sauvegarde', exact: true }).setInputFiles(fichier);
  await dialogue(page).getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor();
  await page.getByLabel('Phrase secrète *').fill(phrase);
  await page.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
}

describe('sauvegarde chiffrée par l’écran Paramètres', () => {
  it('export, lecture par Node, refus d’une copie abîmée et d’une mauvaise phrase, restauration', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url);
    await creerProprietaireViaEcran(page);
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
    await ouvrirParametres(page);
    await page.getByLabel('Entreprise *').fill('Centre de santé Matonge');
    await capturer(page, 'parametres-ordinateur');

    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    await page.getByLabel('Phrase secrète *').fill('12345');
    await page.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
    await dialogue(page).getByText('La phrase secrète doit contenir au moins 6 caractères.').waitFor();
    await page.getByLabel('Phrase secrète *').fill(PHRASE);
    await capturer(page, 'sauvegarde-dialogue-export');
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Chiffrer et enregistrer' }).click(),
    ]);
    const nom = telechargement.suggestedFilename();
    expect(nom).toMatch(/^snt-sauvegarde-\d+\.korval\.json$/);
    const chemin = join(dossier, nom);
    await telechargement.saveAs(chemin);
    await banniere(page).getByText(`Sauvegarde chiffrée AES-256-GCM créée. Fichier « ${nom} » téléchargé.`).waitFor();

    const texte = readFileSync(chemin, 'utf8');
    const fichier = JSON.parse(texte);
    expect(texte).toBe(JSON.stringify(fichier, null, 2));
    expect(fichier).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 });
    const contenu = dechiffrerAvecNode(fichier, PHRASE) as Record<string, unknown>;
    expect(contenu.application).toBe('com.korval.santelia');
    // the identity typed but not saved goes into the backup
    expect((contenu.structure as { nomOrganisme: string }).nomOrganisme).toBe('Centre de santé Matonge');
    expect((contenu.patients_dossiers as unknown[]).length).toBe(3);

    // the device loses its examples; a damaged copy and a wrong phrase change nothing
    await page.getByRole('button', { name: 'Effacer les exemples' }).click();
    await banniere(page).getByText('15 exemples supprimés (vos fiches réelles sont préservées).').waitFor();
    const abime = { ...fichier, donnees: [...fichier.donnees] };
    abime.donnees[100] = (abime.donnees[100] + 1) % 256;
    const cheminAbime = join(dossier, 'abime.json');
    writeFileSync(cheminAbime, JSON.stringify(abime, null, 2));
    await restaurer(page, cheminAbime, PHRASE);
    await dialogue(page).getByText(INVALIDE).waitFor();
    await capturer(page, 'sauvegarde-dialogue-invalide');
    await page.getByRole('button', { name: 'Annuler' }).click();
    await restaurer(page, chemin, 'pas la bonne phrase');
    await dialogue(page).getByText(INVALIDE).waitFor();
    expect(await compter(page)).toBe(0);

    await page.getByLabel('Phrase secrète *').fill(PHRASE);
    await page.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    // what the file holds is shown, and nothing is replaced until confirmed once more
    await dialogue(page)
      .getByText('Ces données vont remplacer celles de cet appareil. Confirmez pour restaurer.')
      .waitFor({ timeout: 120000 });
    await dialogue(page).getByText('Centre de santé Matonge').waitFor();
    expect(await compter(page)).toBe(0);
    await page.getByRole('button', { name: 'Remplacer mes données' }).click();
    await banniere(page).getByText('Sauvegarde restaurée : 5 module(s), 15 fiche(s).').waitFor();
    await dialogue(page).waitFor({ state: 'detached' });
    expect(await compter(page)).toBe(15);
    await page.context().close();
  });

  it('écran Paramètres sur téléphone', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url, TELEPHONE);
    await creerProprietaireViaEcran(page);
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page
      .getByRole('region', { name: 'Menu principal' })
      .getByRole('button', { name: /Paramètres/ })
      .first()
      .click();
    const sections = page.getByRole('navigation', { name: 'Sections des paramètres' });
    await sections.waitFor();
    // Nothing wider than the phone: no sideways scrolling on the settings.
    const largeurs = () => page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    const [largeur, ecran] = await largeurs();
    expect(largeur).toBeLessThanOrEqual(ecran!);
    await capturer(page, 'parametres-telephone');
    // the system back closes the backup window and stays on the screen
    await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
    await dialogue(page).waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('korval-back')));
    await dialogue(page).waitFor({ state: 'detached' });
    expect(await sections.isVisible()).toBe(true);
    expect(await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).isVisible()).toBe(
      true,
    );
    // The jump scrolls smoothly: the capture waits until the section has come into the top half
    // (another scroll, such as the one the closed window leaves, may end first).
    await page.getByRole('link', { name: 'Affichage' }).click();
    await page.waitForFunction(() => {
      const haut = document.querySelector('#param-affichage')?.getBoundingClientRect().top;
      return haut !== undefined && haut >= 0 && haut < 812 / 2;
    });
    expect(await page.locator('#param-affichage-titre').isVisible()).toBe(true);
    await capturer(page, 'parametres-telephone-affichage');
    await page.context().close();
  });
});

const PNG_1PX = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

async function lireBase(page: Page) {
  return page.evaluate(async () => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('korval_com_korval_santelia');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tout = <T>(t: string) =>
      new Promise<T[]>((ok) => {
        const r = db.transaction(t).objectStore(t).getAll();
        r.onsuccess = () => ok(r.result as T[]);
      });
    const journal = await tout<{ action: string; details: string; seq?: number; horodatage: string }>('journal');
    const parametres = await tout<{ cle: string; valeur: Record<string, unknown> }>('parametres');
    db.close();
    return {
      majParametres: journal.filter((e) => e.action === 'MAJ_PARAMETRES').map((e) => e.details),
      structure: parametres.find((p) => p.cle === 'structure')?.valeur ?? {},
    };
  });
}

describe('écran Paramètres', () => {
  it('pays, cases à cocher, images, manuscrit, orientations, exemples ; identité en mémoire seulement jusqu’au redémarrage', async () => {
    const page = await nouvellePage(env.navigateur, env.serveur.url);
    await creerProprietaireViaEcran(page);
    await ouvrirParametres(page);
    const mentions = page.getByLabel('Mentions en-tête A4');
    await mentions.fill('Texte personnel');
    await page.getByLabel('Pays & devise').selectOption('CD');
    await expect(mentions.inputValue()).resolves.toBe('République démocratique du Congo\nDevise : CDF (CDF)');

    // a switch stores the whole record, unsaved text edits included
    await page.getByLabel('Entreprise *').fill('Cabinet Lumière');
    await page.getByLabel('Afficher mon logo sur les PDF').check();
    await banniere(page).getByText('Identité et préférences documentaires enregistrées.').waitFor();
    let base = await lireBase(page);
    expect(base.structure).toMatchObject({
      nomOrganisme: 'Cabinet Lumière',
      afficherLogo: true,
      paysCode: 'CD',
      devise: 'CDF',
    });
    expect(base.majParametres).toEqual(['Cabinet Lumière']);

    const choixSignature = page.locator('label', { hasText: 'Importer ma signature' }).locator('input[type=file]');
    await choixSignature.setInputFiles({
      name: 'faux.png',
      mimeType: 'image/png',
      buffer: Buffer.from('<svg onload=1>'),
    });
    await banniere(page).getByText('Impossible de charger ce fichier image.').waitFor();
    await choixSignature.setInputFiles({ name: 'signature.png', mimeType: 'image/png', buffer: PNG_1PX });
    await banniere(page).getByText('Visuel importé et activé pour vos documents A4.').waitFor();
    await expect(page.getByLabel('Apposer ma signature').isChecked()).resolves.toBe(true);
    await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
    await banniere(page)
      .getByText('Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.')
      .waitFor();
    base = await lireBase(page);
    expect(base.structure).toMatchObject({ apposerSignature: false, apposerCachet: false });
    expect(String(base.structure.signatureDataUrl)).toMatch(/^data:image\/png;base64,/);
    expect(base.majParametres).toHaveLength(3);

    await page.locator('#param-orientation').getByRole('radio', { name: 'Portrait' }).nth(2).click();
    await banniere(page).getByText('Orientation des fiches vierges enregistrée : Portrait.').waitFor();
    await expect(page.evaluate(() => localStorage.getItem('korval-doc-orientation-v1'))).resolves.toBe(
      JSON.stringify({ fiche: 'portrait', liste: 'landscape', vierge: 'portrait' }),
    );

    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    await banniere(page).getByText('15 exemples créés.').waitFor();
    await page.getByRole('button', { name: 'Générer des exemples' }).click();
    await banniere(page).getByText('0 exemples créés.').waitFor();
    await capturer(page, 'parametres-apres-reglages');

    // a name typed and not saved lives in memory until the application restarts
    await page.getByLabel('Entreprise *').fill('Nom non enregistré');
    await page.getByRole('button', { name: 'Accueil', exact: true }).first().click();
    await page.getByRole('heading', { level: 2, name: 'Tableau de bord — Nom non enregistré' }).waitFor();
    await page.reload();
    await page.getByRole('heading', { level: 2, name: 'Tableau de bord — Cabinet Lumière' }).waitFor();
    await page.context().close();
  });
});

describe('fenêtre de conflit', () => {
  let serveur: ServeurStatique;
  let dossierPage: string;
  beforeAll(async () => {
    dossierPage = mkdtempSync(join(tmpdir(), 'korval-banc-sync-'));
    await build({
      configFile: false,
      root: resolve('tests/e2e/sauvegarde/page'),
      base: './',
      logLevel: 'warn',
      plugins: [preact()],
      build: {
        outDir: dossierPage,
        emptyOutDir: true,
        rollupOptions: { input: resolve('tests/e2e/sauvegarde/page/sync.html') },
      },
    });
    serveur = await demarrerServeurStatique(dossierPage);
  });
  afterAll(async () => {
    await serveur?.fermer();
    rmSync(dossierPage, { recursive: true, force: true });
  });

  it('un paquet en conflit ouvre la fenêtre ; garder la version locale la numérote au-dessus des deux', async () => {
    const page = await nouvellePage(env.navigateur, `${serveur.url}/sync.html`);
    await page.waitForFunction(() => document.title === 'pret');
    const message = await page.evaluate(async () => {
      const { store, sync } = window.bancSync;
      const P = 'patients_dossiers';
      await store.enregistrerFiche(
        P,
        {
          id: 'b1f0c2d4-aaaa-4bbb-8ccc-123456789abc',
          numero_dossier: 'DOS-2026-0001',
          nom_complet: 'Awa Ngoma',
          date_naissance: '12/03/1988',
          sexe: 'Féminin',
          telephone: '+243 81 000 00 01',
          groupe_sanguin: 'O+',
          statut: 'Actif',
          antecedents: 'Hypertension artérielle suivie depuis 2019, traitement par amlodipine 5 mg le matin',
        },
        'proprietaire',
      );
      await store.enregistrerFiche(
        'stock_pharmacie',
        { id: 'p-1', designation: 'Paracétamol 500 mg', quantite_stock: 18 },
        'proprietaire',
      );
      const local = await store.lireFiches(P);
      const stock = await store.lireFiches('stock_pharmacie');
      const distant = {
        ...local[0],
        nom_complet: 'Awa Ngoma Mbuyi',
        antecedents: 'Allergie à la pénicilline',
        op_uuid: 'autre',
      };
      const r = await sync.importerPaquetSync(
        JSON.stringify({
          version_format: 1,
          tables: { [P]: [distant], stock_pharmacie: [{ ...stock[0], quantite_stock: 12, op_uuid: 'x' }] },
          tombstones: [],
        }),
        'proprietaire',
      );
      return r.message;
    });
    expect(message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.');
    const fenetre = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await fenetre.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)' }).waitFor();
    // The fields to decide on come first.
    await expect(fenetre.locator('tbody tr th').allTextContents()).resolves.toEqual([
      'Nom et prénoms du patient',
      'Allergies et antécédents médicaux',
      'N° de dossier',
      'Date de naissance',
      'Sexe',
      'Téléphone WhatsApp',
      'Groupe sanguin',
      'Statut',
    ]);
    await expect(fenetre.locator('tr.korval-conflit-differe th').allTextContents()).resolves.toEqual([
      'Nom et prénoms du patient',
      'Allergies et antécédents médicaux',
    ]);
    await capturer(page, 'conflit-fenetre');

    await fenetre.getByRole('button', { name: 'Garder ma version locale' }).click();
    await fenetre.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
    const apres = await page.evaluate(async () => {
      const { store } = window.bancSync;
      const f = await store.lireFiche('patients_dossiers', 'b1f0c2d4-aaaa-4bbb-8ccc-123456789abc');
      const j = await store.lireJournal();
      return { version: f?.version_enregistrement, nom: f?.nom_complet, journal: j.at(-1) };
    });
    expect(apres).toMatchObject({
      version: 2,
      nom: 'Awa Ngoma',
      journal: { action: 'CONFLIT_RESOLU_LOCAL', details: 'version=2' },
    });

    await page.setViewportSize(TELEPHONE);
    // The three choices stay on screen, under and over a comparison that scrolls on its own.
    for (const nom of ['Reporter', 'Prendre la version distante', 'Garder ma version locale']) {
      const b = (await fenetre.getByRole('button', { name: nom }).boundingBox())!;
      expect({ nom, dedans: b.y >= 0 && b.y + b.height <= TELEPHONE.height }).toEqual({ nom, dedans: true });
    }
    await capturer(page, 'conflit-fenetre-telephone');
    await fenetre.getByRole('button', { name: 'Reporter' }).click();
    await fenetre.waitFor({ state: 'detached' });
    await page.context().close();
  });
});
