// What the secondary-device scenarios share: the real LAN host tool serving the built
// application, a team published to it (accounts hashed here the way the principal does), a
// Chromium that resolves clinique.lan to loopback so the page runs on a non-secure origin as
// on a real phone, and a few steps on the device's screens.
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { chromium, type Browser, type Page } from 'playwright-core';
import { expect } from 'vitest';
import { lancerHoteDev, type HoteDev } from '../equipe/hoteDev';
import { ARGS_CHROMIUM } from '../outils/navigateur';
import type { Fiche } from '../../../client/model/types';

export const NOM_HOTE = 'clinique.lan';
export const TELEPHONE = { width: 375, height: 812 };

export function lancerNavigateurLan(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.KORVAL_CHROMIUM ?? '/usr/bin/chromium',
    args: [...ARGS_CHROMIUM, `--host-resolver-rules=MAP ${NOM_HOTE} 127.0.0.1`],
  });
}

export const hacher = (secret: string, sel: string) =>
  pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

export interface CompteEquipe {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  pin: string;
  motDePasse?: string;
  premier_acces?: boolean;
  actif?: boolean;
}

/** The account row the principal publishes: salt and hashes, never the secrets. */
export function ligneCompte(c: CompteEquipe): Record<string, unknown> {
  const sel = randomBytes(16).toString('hex');
  return {
    id: c.id,
    identifiant: c.identifiant,
    nom_affiche: c.nom_complet,
    nom_complet: c.nom_complet,
    role: c.role,
    sel_hex: sel,
    pin_hash_hex: hacher(c.pin, sel),
    ...(c.motDePasse ? { mot_de_passe_hash_hex: hacher(c.motDePasse, sel) } : {}),
    actif: c.actif ?? true,
    premier_acces: c.premier_acces ?? false,
    cree_le: '2026-01-05T08:00:00.000Z',
  };
}

export const EQUIPE = {
  infirmier: {
    id: 'c-inf',
    identifiant: 'infirmier.b',
    nom_complet: 'Bienvenu Mabiala',
    role: 'operateur',
    pin: '246810',
    motDePasse: 'initial-1',
    premier_acces: true,
  },
  operateur: { id: 'c-op', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur', pin: '135790' },
  lecteur: { id: 'c-lec', identifiant: 'stagiaire.l', nom_complet: 'Léa Samba', role: 'lecteur', pin: '112233' },
  gestionnaire: {
    id: 'c-ges',
    identifiant: 'gestion.g',
    nom_complet: 'Gaston Itoua',
    role: 'gestionnaire',
    pin: '445566',
    motDePasse: 'caisse-2026',
  },
} satisfies Record<string, CompteEquipe>;

export const CODE_INVITATION = '482913';

export interface Principal {
  hote: HoteDev;
  comptes: Record<string, unknown>[];
  /** http://clinique.lan:PORT */
  origine: string;
  port: number;
  publier(partiel?: Record<string, unknown>): Promise<void>;
  tirer(): Promise<{ mutations: Record<string, unknown>[] }>;
  arreter(): Promise<void>;
  redemarrer(): Promise<void>;
  /** A device's sign-in made from Node (hashes computed here): its bearer token. */
  connecterDepuisNode(c: CompteEquipe): Promise<string>;
  fermer(): Promise<void>;
}

export const consultation = (id: string, diagnostic: string, version = 1): Fiche => ({
  id,
  numero_consult: `CON-2026-${id.slice(-4)}`,
  date_consult: '09/03/2026',
  patient_nom: 'Awa Ngoma',
  praticien: 'Dr. Oba',
  constantes: '',
  motif_consult: 'Fièvre',
  diagnostic,
  statut: 'En cours',
  prescription: '',
  op_uuid: `op-${id}-${version}`,
  cree_le: '2026-03-09T08:00:00.000Z',
  modifie_le: '2026-03-09T08:00:00.000Z',
  version_enregistrement: version,
  est_exemple: false,
  est_formation: false,
});

/** The host tool started with a snapshot as the principal would publish it. */
export async function lancerPrincipal(tables: Record<string, Fiche[]> = {}): Promise<Principal> {
  const hote = await lancerHoteDev();
  const comptes = Object.values(EQUIPE).map(ligneCompte);
  const instantaneBase = () => ({
    app_nom: 'KORVAL Santelia Pro',
    app_version: '1.0.0',
    structure: { nomOrganisme: 'Centre médical Espoir' },
    comptes,
    invitations: [
      {
        code: CODE_INVITATION,
        statut: 'active',
        expire_le_ms: Date.now() + 15 * 60_000,
        collaborateur_id: EQUIPE.infirmier.id,
        identifiant: EQUIPE.infirmier.identifiant,
      },
    ],
    tombstones: [],
  });
  const etat = JSON.parse(
    String(
      await hote.invoquer('demarrer_serveur_wifi', {
        port: 0,
        snapshotJson: JSON.stringify({ ...instantaneBase(), tables }),
      }),
    ),
  ) as { port?: number; url_base?: string };
  const port = etat.port ?? Number(new URL(String(etat.url_base)).port);
  let tablesHote: unknown = tables;
  const principal: Principal = {
    hote,
    comptes,
    port,
    origine: `http://${NOM_HOTE}:${port}`,
    async publier(partiel = {}) {
      await hote.invoquer('maj_snapshot_wifi', { snapshotJson: JSON.stringify({ ...instantaneBase(), ...partiel }) });
    },
    async tirer() {
      const tirage = JSON.parse(String(await hote.invoquer('tirer_mutations_wifi'))) as {
        mutations: Record<string, unknown>[];
        curseur?: string;
      };
      // Stored at once by this stand-in principal: confirmed, so the next pull starts after them.
      if (tirage.curseur) await hote.invoquer('confirmer_mutations_wifi', { curseur: tirage.curseur });
      return tirage;
    },
    async arreter() {
      // What the host holds now comes back with the restart, as the principal would publish it.
      const jeton = await principal.connecterDepuisNode(EQUIPE.gestionnaire);
      tablesHote = (await hote.requete('/api/wifi/snapshot', undefined, jeton)).corps.tables;
      await hote.invoquer('arreter_serveur_wifi');
    },
    async redemarrer() {
      await hote.invoquer('demarrer_serveur_wifi', {
        port,
        snapshotJson: JSON.stringify({ ...instantaneBase(), tables: tablesHote }),
      });
    },
    async connecterDepuisNode(c) {
      const ligne = comptes.find((l) => l.identifiant === c.identifiant)!;
      const sel = String(ligne.sel_hex);
      const r = await hote.requete('/api/wifi/login', {
        identifiant: c.identifiant,
        pin_hash_hex: hacher(c.pin, sel),
        mot_de_passe_hash_hex: c.motDePasse ? hacher(c.motDePasse, sel) : '',
        code_invite: '',
        nouveau_sel_hex: '',
        nouveau_pin_hash_hex: '',
        nouveau_mdp_hash_hex: '',
        device_label: 'Scénario',
      });
      if (typeof r.corps.token !== 'string') throw new Error(`connexion refusée : ${JSON.stringify(r.corps)}`);
      return r.corps.token;
    },
    fermer: () => hote.fermer(),
  };
  return principal;
}

/**
 * A phone already signed in: the token is in the tab's session storage before the first load
 * (as after a reload), so the scenario starts on the dashboard without hashing in the page.
 */
export async function telephoneConnecte(
  navigateur: Browser,
  principal: Principal,
  c: CompteEquipe,
  options: { avant?: (page: Page) => Promise<unknown> } = {},
): Promise<Page> {
  const jeton = await principal.connecterDepuisNode(c);
  const contexte = await navigateur.newContext({
    viewport: TELEPHONE,
    locale: 'fr-FR',
    isMobile: true,
    hasTouch: true,
  });
  await contexte.addInitScript(
    ([cle, valeur]) => {
      // Only the first tab's first load: a later tab must sign in by itself.
      if (location.protocol === 'http:' && !localStorage.getItem('korval-scenario-jeton-pose')) {
        sessionStorage.setItem(cle!, valeur!);
        localStorage.setItem('korval-scenario-jeton-pose', '1');
      }
    },
    ['korval-wifi-secondary-token', jeton],
  );
  const page = await contexte.newPage();
  await options.avant?.(page);
  await page.goto(`${principal.origine}/`);
  await attendreTableauDeBordWifi(page);
  return page;
}

export async function attendreTableauDeBordWifi(page: Page): Promise<void> {
  await page.getByTestId('bandeau-wifi').waitFor();
  await page.getByRole('heading', { level: 2, name: /^Tableau de bord — / }).waitFor();
}

export const bandeau = (page: Page) => page.getByTestId('bandeau-wifi');

/** The module's list through the phone's bottom bar. */
export async function ouvrirConsultations(page: Page): Promise<void> {
  await page.getByRole('navigation', { name: 'Modules' }).getByRole('button', { name: 'Consult.' }).click();
  await page.locator('section[aria-label="Consultations et ordonnances"]').waitFor();
}

export const champ = (page: Page, cle: string) => page.locator(`#champ-module2-${cle}`);
export const lignes = (page: Page) => page.locator('.korval-liste tbody tr[data-id]');
export const message = (page: Page) => page.locator('.korval-ecran-module > .korval-message span');

/** The changes in the phone's offline queue (its own IndexedDB database), oldest first. */
export async function lireFile(page: Page): Promise<Record<string, unknown>[]> {
  return page.evaluate(
    () =>
      new Promise<Record<string, unknown>[]>((ok, echec) => {
        const demande = indexedDB.open('korval_file_hors_ligne');
        // Not created yet: creating it here would give the application a database without
        // its table, so the creation is cancelled and the queue read as empty.
        demande.onupgradeneeded = () => demande.transaction!.abort();
        demande.onerror = () => ok([]);
        demande.onsuccess = () => {
          const db = demande.result;
          const lecture = db.transaction('file').objectStore('file').getAll();
          lecture.onsuccess = () => {
            db.close();
            ok((lecture.result as { changement: Record<string, unknown> }[]).map((e) => e.changement));
          };
          lecture.onerror = () => echec(lecture.error);
        };
      }),
  );
}

/** Polls until the expectation holds; the machine running the scenarios may be loaded. */
export const sonder = <T>(f: () => T | Promise<T>) => expect.poll(f, { timeout: 20_000 });
