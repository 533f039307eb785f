// The principal device for real: the desktop program under X, driven through WebKitWebDriver,
// its LAN host on loopback only with the address probe off (KORVAL_HOTE_LOOPBACK). Steps go
// through the application's own screens; the store is only read, straight from IndexedDB.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { NOM_BASE } from '../../../client/store/base';
import { comparerEntrees, verifierChaine } from '../../../client/store/journal';
import type { EntreeJournal } from '../../../client/store/types';
import type { Fiche } from '../../../client/model/types';
import { environnementProgramme, preparerEcran, PROGRAMME, type Maison } from '../bureau/programmeBureau';
import { piloteDisponible, SessionWebDriver } from '../outils/webdriver';

export const principalDisponible = existsSync(PROGRAMME) && piloteDisponible();

export const PIN_PROPRIETAIRE = '123456';

// Small helpers every script in the page gets: find a field by its label, fill it as a user
// would (input and change events reach the components), click a button by its text, wait.
const OUTILS_PAGE = String.raw`
  const dormir = (ms) => new Promise((r) => setTimeout(r, ms));
  const net = (t) => (t ?? '').replace(/\s+/g, ' ').trim();
  async function attendre(f, ms = 30000, quoi = '') {
    const fin = Date.now() + ms;
    for (;;) {
      const v = await f();
      if (v) return v;
      if (Date.now() > fin) {
        const messages = [...document.querySelectorAll('.korval-message, [role="alert"]')].map((m) => net(m.textContent));
        throw new Error('délai dépassé : ' + quoi + ' ; messages à l’écran : ' + JSON.stringify(messages));
      }
      await dormir(40);
    }
  }
  function champ(libelle) {
    for (const l of document.querySelectorAll('label')) {
      if (net(l.textContent) === libelle) return l.control ?? document.getElementById(l.htmlFor);
    }
    return null;
  }
  function poser(c, valeur) {
    const proto = c instanceof HTMLSelectElement ? HTMLSelectElement.prototype
      : c instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(c, valeur);
    c.dispatchEvent(new Event('input', { bubbles: true }));
    c.dispatchEvent(new Event('change', { bubbles: true }));
  }
  async function remplir(libelle, valeur) {
    poser(await attendre(() => champ(libelle), 30000, libelle), valeur);
  }
  function bouton(nom, dans = document) {
    return [...dans.querySelectorAll('button, a, [role="button"]')].find(
      (b) => (net(b.textContent) === nom || b.getAttribute('aria-label') === nom) && !b.disabled);
  }
  async function cliquer(nom, dans = document) {
    (await attendre(() => bouton(nom, dans), 30000, nom)).click();
  }
  function ouvrirBase() {
    return new Promise((ok, ko) => {
      const r = indexedDB.open(${JSON.stringify(NOM_BASE)});
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
  }
  async function lireMagasin(nom) {
    const db = await ouvrirBase();
    try {
      return await new Promise((ok, ko) => {
        const q = db.transaction(nom).objectStore(nom).getAll();
        q.onsuccess = () => ok(q.result);
        q.onerror = () => ko(q.error);
      });
    } finally {
      db.close();
    }
  }
  const natif = (nom, a = {}) => window.__KORVAL_NATIF__.invoquer(nom, a);
`;

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: 'gestionnaire' | 'operateur' | 'lecteur';
}

export class Principal {
  private constructor(
    readonly maison: Maison,
    private session: SessionWebDriver,
  ) {}

  /** Starts the program in this home and waits for its first screen. */
  static async demarrer(maison: Maison): Promise<Principal> {
    const display = await preparerEcran();
    const session = await SessionWebDriver.ouvrir({
      binaire: PROGRAMME,
      env: environnementProgramme(maison, display, { KORVAL_AUTOMATISATION: '1', KORVAL_HOTE_LOOPBACK: '1' }),
    });
    const p = new Principal(maison, session);
    await p.executer(`await attendre(() => document.readyState === 'complete' && document.querySelector('main, form, h1, h2')
      && !document.querySelector('.korval-chargement'), 60000, 'premier écran');`);
    return p;
  }

  executer<T = unknown>(corps: string, args: unknown = null): Promise<T> {
    return this.session.executer<T>(`${OUTILS_PAGE}\n${corps}`, args);
  }

  get pid(): number {
    return this.session.pidProgramme();
  }

  get sorties(): string {
    return this.session.sorties;
  }

  /** First-start set-up of the owner, then the dashboard. */
  async installerProprietaire(identifiant = 'proprietaire', pin = PIN_PROPRIETAIRE): Promise<void> {
    await this.executer(
      `await remplir('Identifiant du Propriétaire *', args.identifiant);
       await remplir('Code PIN personnel (6 chiffres) *', args.pin);
       await cliquer('Créer le compte et démarrer');
       await attendre(() => [...document.querySelectorAll('h2')].some((h) => net(h.textContent).startsWith('Tableau de bord — ')),
         60000, 'tableau de bord');`,
      { identifiant, pin },
    );
  }

  /** Unlocks after a restart (the window opens locked). */
  async deverrouiller(identifiant = 'proprietaire', pin = PIN_PROPRIETAIRE): Promise<void> {
    await this.executer(
      `const compte = await attendre(() => champ('Compte *'), 60000, 'écran verrouillé');
       if (compte.tagName !== 'SELECT' || [...compte.options].some((o) => o.value === args.identifiant)) poser(compte, args.identifiant);
       await remplir('Code PIN (6 chiffres) *', args.pin);
       await cliquer("Déverrouiller l'application");
       await attendre(() => [...document.querySelectorAll('h2')].some((h) => net(h.textContent).startsWith('Tableau de bord — ')),
         60000, 'tableau de bord');`,
      { identifiant, pin },
    );
  }

  async ouvrirEquipe(): Promise<void> {
    await this.executer(
      `const lien = await attendre(() => [...document.querySelectorAll('button, a')].find((b) => /Équipe/.test(b.textContent ?? '')),
         30000, 'menu Équipe');
       lien.click();
       await attendre(() => [...document.querySelectorAll('h2, h3')].some((h) => net(h.textContent) === 'Partage Wi-Fi local multi-appareils'),
         30000, 'écran Équipe');`,
    );
  }

  /** Creates the account with its first invitation; gives the invitation's code. */
  async creerCollaborateur(s: SaisieCollaborateur): Promise<string> {
    return this.executer<string>(
      `const avant = document.querySelector('.korval-equipe-code')?.textContent ?? '';
       await remplir('Nom complet *', args.nomComplet);
       await remplir('Identifiant *', args.identifiant);
       await remplir('Mot de passe *', args.motDePasse);
       await remplir('PIN (6 chiffres) *', args.pin);
       await remplir('Rôle', args.role);
       await cliquer('Créer collaborateur & invitation 15 min');
       const code = await attendre(() => {
         const t = document.querySelector('.korval-equipe-code')?.textContent ?? '';
         return t !== avant && /(\\d{6})\\s*$/.exec(t)?.[1];
       }, 60000, 'code d’invitation');
       // The form empties itself once the account is written: the next one starts after that.
       await attendre(() => champ('Nom complet *')?.value === '' && !document.querySelector('button[aria-busy="true"]'),
         30000, 'formulaire vidé');
       return code;`,
      s,
    );
  }

  /** Switches LAN sharing on; gives the host's base address (loopback). */
  async activerPartage(): Promise<string> {
    return this.executer<string>(
      `await cliquer('Activer le partage Wi-Fi local');
       await attendre(() => bouton('Arrêter le partage Wi-Fi'), 30000, 'partage actif');
       return JSON.parse(await natif('etat_serveur_wifi')).url_base;`,
    );
  }

  /**
   * Saves a new patient through the module screen's form, as the owner would; gives the
   * page's clock just before the click on "Enregistrer" and once the screen confirmed.
   */
  async enregistrerPatient(nomComplet: string, telephone: string): Promise<{ debut: number; fin: number }> {
    return this.executer(
      `const nav = document.querySelector('nav[aria-label="Navigation principale"]');
       if (!document.querySelector('section[aria-label="Patients et dossiers"]')) {
         await cliquer('Patients et dossiers', nav);
         await attendre(() => document.querySelector('section[aria-label="Patients et dossiers"]')
           && !document.querySelector('.korval-chargement'), 30000, 'écran Patients');
       }
       if (!document.getElementById('champ-module1-nom_complet')) {
         (await attendre(() => bouton('Ajouter Dossier patient') || bouton('Créer le premier élément'), 30000, 'Ajouter')).click();
       }
       poser(await attendre(() => document.getElementById('champ-module1-nom_complet'), 30000, 'formulaire'), args.nomComplet);
       poser(document.getElementById('champ-module1-telephone'), args.telephone);
       await dormir(0);
       const debut = Date.now();
       await cliquer('Enregistrer');
       await attendre(() => !document.getElementById('champ-module1-nom_complet')
         && [...document.querySelectorAll('.korval-message')].some((m) => net(m.textContent).startsWith('Enregistrement créé avec succès.')),
         30000, 'enregistrement confirmé');
       return { debut, fin: Date.now() };`,
      { nomComplet, telephone },
    );
  }

  /** Changes a consultation's diagnosis through the module screen's edit form. */
  async modifierConsultation(id: string, diagnostic: string): Promise<void> {
    await this.executer(
      `const nav = document.querySelector('nav[aria-label="Navigation principale"]');
       await cliquer('Consultations et ordonnances', nav);
       const ligne = await attendre(() => document.querySelector('.korval-liste tbody tr[data-id="' + args.id + '"]'),
         30000, 'ligne de la consultation');
       await cliquer('Modifier', ligne);
       poser(await attendre(() => document.getElementById('champ-module2-diagnostic'), 30000, 'formulaire'), args.diagnostic);
       await dormir(0);
       await cliquer('Mettre à jour');
       await attendre(() => [...document.querySelectorAll('.korval-message')].some((m) => net(m.textContent).startsWith('Modifications enregistrées.')),
         30000, 'modification confirmée');`,
      { id, diagnostic },
    );
  }

  /** "Révoquer cet appareil" on the row of the collaborator's session; gives the banner. */
  async revoquerAppareil(nomComplet: string): Promise<string> {
    return this.executer<string>(
      `const ligne = await attendre(() => [...document.querySelectorAll('.korval-equipe-appareils tbody tr')]
         .find((l) => net(l.cells[0]?.textContent).startsWith(args + ' (')), 30000, 'session de l’appareil');
       await cliquer('Révoquer cet appareil', ligne);
       return await attendre(() => {
         const m = net(document.querySelector('.korval-equipe-wifi .korval-message')?.textContent);
         return m.includes('révoqué') && m;
       }, 30000, 'révocation');`,
      nomComplet,
    );
  }

  async etatHote(): Promise<{ actif: boolean; url_base: string; port: number }> {
    return JSON.parse(await this.executer<string>(`return await natif('etat_serveur_wifi');`)) as never;
  }

  async lireTable(table: string): Promise<Fiche[]> {
    return this.executer<Fiche[]>(`return await lireMagasin(args);`, table);
  }

  async lireJournal(): Promise<EntreeJournal[]> {
    const entrees = await this.executer<EntreeJournal[]>(`return await lireMagasin('journal');`);
    return entrees.sort(comparerEntrees);
  }

  async journalIntact(): Promise<{ intact: boolean; total: number; anomalieIndex?: number }> {
    return verifierChaine(await this.lireJournal());
  }

  /**
   * The program killed at once (SIGKILL), as a power cut or a crash would. Its web and network
   * processes notice on their own; the next start waits for them to be gone, so that two
   * generations never share the data folder (they are killed by id after 15 s).
   */
  async tuer(): Promise<void> {
    const pid = this.pid;
    const enfants = execFileSync('ps', ['-o', 'pid=', '--ppid', String(pid)])
      .toString()
      .split('\n')
      .map((l) => Number(l.trim()))
      .filter((n) => n > 0);
    process.kill(pid, 'SIGKILL');
    this.session.arreterPilote();
    const vivant = (p: number) => {
      try {
        return !/\) Z /.test(readFileSync(`/proc/${p}/stat`, 'utf8'));
      } catch {
        return false;
      }
    };
    for (const fin = Date.now() + 15000; Date.now() < fin && enfants.some(vivant);)
      await new Promise((r) => setTimeout(r, 100));
    for (const p of enfants.filter(vivant)) process.kill(p, 'SIGKILL');
  }

  async fermer(): Promise<void> {
    await this.session.fermer();
  }
}
