// The store's main path against Chromium's real IndexedDB: what the in-memory fake accepts
// about transactions (commit timing, abort on a failed request) must hold in the browser too.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { build } from 'vite';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { environnementNavigateur } from './outils/environnement';
import { demarrerServeurStatique, type ServeurStatique } from './outils/serveurStatique';
import type { Banc } from './pages/stockage';

declare global {
  interface Window {
    banc: Banc;
  }
}

const env = environnementNavigateur();
let serveur: ServeurStatique;
let page: Page;
let dossier: string;

beforeAll(async () => {
  dossier = mkdtempSync(join(tmpdir(), 'korval-banc-'));
  await build({
    configFile: false,
    root: resolve('tests/e2e/pages'),
    base: './',
    logLevel: 'warn',
    build: {
      outDir: dossier,
      emptyOutDir: true,
      target: 'es2020',
      rollupOptions: { input: resolve('tests/e2e/pages/stockage.html') },
    },
  });
  serveur = await demarrerServeurStatique(dossier);
});

afterAll(async () => {
  await serveur?.fermer();
  if (dossier) rmSync(dossier, { recursive: true, force: true });
});

/** A fresh page in its own context: each test starts from an empty database, whatever ran before. */
async function charger() {
  await page?.close();
  page = await env.navigateur.newPage();
  await page.goto(`${serveur.url}/stockage.html`);
  await page.waitForFunction(() => document.title === 'pret');
}

describe('stockage dans Chromium', () => {
  it('enregistrer, supprimer, recharger la page, relire, vérifier le journal', async () => {
    await charger();
    const ecrit = await page.evaluate(async () => {
      const s = window.banc.store;
      const a = await s.enregistrerFiche('patients_dossiers', { nom_complet: 'Awa Ngoma' }, 'docteur');
      const a2 = await s.enregistrerFiche('patients_dossiers', { id: a.id, telephone: '+242 06 000 00 00' }, 'docteur');
      const rejeu = await s.enregistrerFiche(
        'patients_dossiers',
        { id: a.id, op_uuid: a2.op_uuid, telephone: 'x' },
        'docteur',
      );
      await s.enregistrerFiche('stock_pharmacie', { id: 'med-1', designation: 'Paracétamol' }, 'docteur');
      const nb = await s.supprimerFiches('stock_pharmacie', ['med-1', 'absent'], 'docteur');
      await Promise.all(
        Array.from({ length: 10 }, (_, i) => s.ajouterJournal('docteur', 'TEST', 'concurrence', `n=${i}`)),
      );
      const exemples = await s.chargerExemples('docteur');
      return { id: a.id as string, version: a2.version_enregistrement, rejeu: rejeu.telephone, nb, exemples };
    });
    expect(ecrit).toMatchObject({ version: 2, rejeu: '+242 06 000 00 00', nb: 2, exemples: 15 });

    await page.reload();
    await page.waitForFunction(() => document.title === 'pret');
    const relu = await page.evaluate(async (id) => {
      const s = window.banc.store;
      const journal = await s.lireJournal();
      return {
        fiche: await s.lireFiche('patients_dossiers', id),
        stock: await s.lireFiches('stock_pharmacie'),
        tombstones: (await s.lireTombstones()).map((t) => `${t.table}|${t.id}|${t.deleted_by}`),
        actions: journal.map((e) => e.action),
        chainesPrecedentes: new Set(journal.map((e) => e.hash_precedent)).size,
        verification: await s.verifierJournal(),
        dernieres: (await s.lireDernieresEntrees(2)).map((e) => e.action),
      };
    }, ecrit.id);
    expect(relu.fiche).toMatchObject({
      nom_complet: 'Awa Ngoma',
      telephone: '+242 06 000 00 00',
      version_enregistrement: 2,
    });
    expect(relu.stock.map((f) => f.id)).toEqual(['ex-module4-1', 'ex-module4-2', 'ex-module4-3']);
    expect(relu.tombstones).toEqual(['stock_pharmacie|med-1|docteur', 'stock_pharmacie|absent|docteur']);
    expect(relu.actions.slice(0, 4)).toEqual(['CREATION', 'MODIFICATION', 'CREATION', 'SUPPRESSION_GROUPEE']);
    expect(relu.actions.length).toBe(15);
    expect(relu.chainesPrecedentes).toBe(15);
    expect(relu.verification).toEqual({ intact: true, total: 15 });
    expect(relu.dernieres).toEqual(['GENERATION_EXEMPLES', 'TEST']);
  });

  it('un échec de l’écriture au journal annule la fiche et la tombstone', async () => {
    await charger();
    const r = await page.evaluate(async () => {
      const s = window.banc.store;
      await s.supprimerFiches('patients_dossiers', ['revient'], 'docteur');
      const existante = await s.ajouterJournal('docteur', 'TEST', 'collision', '');
      const avant = (await s.lireJournal()).length;
      window.banc.definirUuid(() => existante.id);
      let erreur = '';
      try {
        await s.enregistrerFiche(
          'patients_dossiers',
          { id: 'revient', op_uuid: 'op-x', nom_complet: 'Non' },
          'docteur',
        );
      } catch (e) {
        erreur = (e as Error).name;
      } finally {
        window.banc.reinitialiserUuid();
      }
      return {
        erreur,
        fiche: await s.lireFiche('patients_dossiers', 'revient'),
        tombstone: (await s.lireTombstones()).some((t) => t.id === 'revient'),
        entrees: (await s.lireJournal()).length - avant,
        intact: (await s.verifierJournal()).intact,
      };
    });
    expect(r).toEqual({ erreur: 'ConstraintError', fiche: undefined, tombstone: true, entrees: 0, intact: true });
  });

  it('PBKDF2 : le repli JavaScript donne l’empreinte de WebCrypto', async () => {
    await charger();
    const r = await page.evaluate(async () => {
      const b = window.banc;
      const sel = '00112233445566778899aabbccddeeff';
      return {
        vecteurWeb: await b.pbkdf2WebCrypto('password', '73616c74', 4096),
        vecteurJs: await b.pbkdf2Logiciel('password', '73616c74', 4096),
        web: await b.pbkdf2WebCrypto('482913 é', sel, 600000),
        js: await b.pbkdf2Logiciel('482913 é', sel, 600000),
        defaut: await b.store.hacherSecret('482913 é', sel),
      };
    });
    expect(r.vecteurWeb).toBe('c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a');
    expect(r.vecteurJs).toBe(r.vecteurWeb);
    expect(r.js).toBe(r.web);
    expect(r.defaut).toBe(r.web);
  });

  it('sans crypto.subtle ni randomUUID (page http sur une adresse du réseau local) : même empreinte, ids v4', async () => {
    await charger();
    const sel = '00112233445566778899aabbccddeeff';
    const web = await page.evaluate((sel) => window.banc.store.hacherSecret('246810', sel), sel);
    const r = await page.evaluate(async (sel) => {
      // What an insecure context exposes: getRandomValues only.
      Object.defineProperty(Crypto.prototype, 'subtle', { get: () => undefined, configurable: true });
      Object.defineProperty(Crypto.prototype, 'randomUUID', { value: undefined, configurable: true });
      const s = window.banc.store;
      const fiche = await s.enregistrerFiche('rendez_vous_cabinet', { patient_nom: 'Awa' }, 'docteur');
      return {
        subtle: typeof crypto.subtle,
        hash: await s.hacherSecret('246810', sel),
        id: fiche.id as string,
        op: fiche.op_uuid as string,
        sel: s.genererSel(),
      };
    }, sel);
    const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(r.subtle).toBe('undefined');
    expect(r.hash).toBe(web);
    expect(r.id).toMatch(V4);
    expect(r.op).toMatch(V4);
    expect(r.sel).toMatch(/^[0-9a-f]{32}$/);
  });
});
