// The secondary device's client: what a browser served by the principal's LAN host holds once a
// collaborator signs in. Its lists are the host's latest snapshot with the device's own
// undelivered changes (the offline queue) laid over them; each change goes to the host at
// once, or into the queue when the host cannot be reached; refusals sign the device out and
// version conflicts go to the conflict window. The module screens see it as a records depot.
//
// An answer is adopted whole or not at all: a snapshot that cannot be read, or whose tables
// are not what a snapshot holds, changes nothing on the device.
import { MODULES, TABLES_FICHES } from '../../model/catalogue';
import { instantIso } from '../../model/dates';
import type { Fiche } from '../../model/types';
import { uuid } from '../../platform/crypto';
import { maintenant } from '../../platform/horloge';
import { repeter as repeterPlateforme, type Repeter } from '../../platform/minuterie';
import { stockageLocal, stockageSession, type Stockage } from '../../platform/stockage';
import { creerVueTable, STRUCTURE_DEFAUT, type DepotFiches, type ResultatDepot, type VueTable } from '../../store';
import type { Compte, Structure } from '../../store/types';
import {
  ajouterConflits,
  definirResolveurWifi,
  lireConflits,
  viderConflits,
  type ChoixConflit,
  type ConflitSync,
} from '../../sync';
import {
  deconnecterWifi,
  envoyerMutation,
  lireSnapshot,
  texte,
  type Appel,
  type Corps,
  type RepereSnapshot,
} from './api';
import type { InfoHote } from './detection';
import {
  ajouterAFile,
  appliquerChangement,
  appliquerFile,
  ecrireFile,
  lireFile,
  type ChangementWifi,
  type Tables,
} from './fileHorsLigne';
import { estDeltaDe, repereDe, tablesDuDelta } from './rafraichissement';

export const CLE_JETON = 'korval-wifi-secondary-token';
export const PERIODE_SYNCHRO_SECONDAIRE_MS = 4_000;
export const DUREE_INACTIVITE_WIFI_MS = 300_000;
export const INTERVALLE_INACTIVITE_MS = 15_000;

export const MSG_RESEAU = 'Réseau Wi-Fi temporairement inaccessible.';
export const MSG_REVOQUE_SNAPSHOT = 'Session expirée ou révoquée par le Propriétaire.';
export const MSG_REVOQUE_ENVOI = 'Session révoquée ou expirée.';
export const MSG_DECONNECTE = "Vous avez été déconnecté de l'équipe.";
export const MSG_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MSG_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";
export const MSG_HORS_LIGNE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const MSG_CONFLIT = 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MSG_DELAI = "L'appareil maître ne répond pas à temps : vos opérations restent en attente.";
export const MSG_INTERROMPUE =
  "Réponse de l'appareil maître interrompue : rien n'a été appliqué, vos opérations restent en attente.";
export const MSG_ILLISIBLE =
  "Réponse illisible de l'appareil maître : rien n'a été appliqué, vos opérations restent en attente.";

export interface EtatSecondaire {
  info: InfoHote | null;
  invite: string;
  jeton: string | null;
  compte: Compte | null;
  structure: Structure;
  /** Snapshot with the queue laid over it; null while signed out. */
  tables: Tables | null;
  enLigne: boolean;
  enAttente: number;
  /** Opening message of the join screen (reason of the last sign-out). */
  message: string;
  /** What went wrong with the last exchange, for the status banner; null when it went well. */
  alerte: string | null;
  /** Queue entries that could not be read and were kept aside. */
  ecartees: number;
}

/** A change as the module screen hands it over: no op_uuid, no cree_le yet. */
export interface DemandeChangement {
  type: 'upsert' | 'delete';
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
}

export interface ResultatChangement {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Fiche;
  message?: string;
}

export interface Environnement {
  session: Stockage;
  local: Stockage;
  repeter: Repeter;
}

type Issue =
  | { sorte: 'revoque'; message: string }
  | { sorte: 'horsLigne'; alerte: string }
  | { sorte: 'conflit'; courant: Fiche | null; message: string }
  | { sorte: 'accepte'; record: Fiche | null }
  | { sorte: 'refuse'; message: string };

const estObjet = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

function alerteInjoignable(a: Appel): string {
  if (a.etat === 'injoignable') {
    if (a.raison === 'delai') return MSG_DELAI;
    return a.raison === 'interrompue' ? MSG_INTERROMPUE : MSG_RESEAU;
  }
  return MSG_ILLISIBLE;
}

/** What an answer to a change means for the device, in the order of tests of the host's rules. */
export function issueMutation(a: Appel): Issue {
  if (a.etat === 'injoignable') return { sorte: 'horsLigne', alerte: alerteInjoignable(a) };
  const corps: Corps = a.etat === 'reponse' ? a.corps : {};
  const erreur = texte(corps.erreur);
  if (a.statut === 401) return { sorte: 'revoque', message: erreur || MSG_REVOQUE_ENVOI };
  if (a.statut === 403) return { sorte: 'refuse', message: erreur || 'Action refusée pour votre rôle.' };
  if (a.statut === 409) {
    return {
      sorte: 'conflit',
      courant: estObjet(corps.current) ? corps.current : null,
      message: erreur || 'Conflit de version.',
    };
  }
  // Whether an unreadable answer was applied is unknown: the change is kept and sent again
  // under the same op_uuid, which the host applies only once.
  if (a.etat === 'illisible') return { sorte: 'horsLigne', alerte: MSG_ILLISIBLE };
  if (corps.ok === true) return { sorte: 'accepte', record: estObjet(corps.record) ? corps.record : null };
  return { sorte: 'refuse', message: erreur || "Action refusée par l'appareil maître." };
}

/** The host's account without secrets, in the shape the screens know. */
export function compteDepuisHote(v: unknown): Compte | null {
  if (!estObjet(v) || typeof v.identifiant !== 'string' || !v.identifiant) return null;
  const nom = texte(v.nom_complet) || v.identifiant;
  return {
    id: texte(v.id) || v.identifiant,
    identifiant: v.identifiant,
    nom_affiche: texte(v.nom_affiche) || nom,
    nom_complet: nom,
    role: typeof v.role === 'string' ? v.role : 'operateur',
    sel_hex: '',
    pin_hash_hex: '',
    actif: true,
    cree_le: texte(v.cree_le),
  };
}

export function structureDepuisHote(v: unknown): Structure | null {
  return estObjet(v) ? ({ ...STRUCTURE_DEFAUT, ...v } as Structure) : null;
}

/**
 * The business tables of a snapshot, or null when its `tables` member is not what a snapshot
 * holds (then nothing of the answer is used). Records that did not change (same id, op_uuid
 * and version) keep the object of the previous snapshot, so the lists reuse their work.
 */
export function tablesDuSnapshot(v: unknown, precedentes: Tables | null): Tables | null {
  if (!estObjet(v)) return null;
  const tables: Tables = {};
  for (const table of TABLES_FICHES) {
    const brut = v[table] ?? [];
    if (!Array.isArray(brut) || !brut.every((f) => estObjet(f) && typeof f.id === 'string')) return null;
    const avant = precedentes?.[table];
    const parId = new Map((avant ?? []).map((f) => [f.id, f]));
    let identique = !!avant && avant.length === brut.length;
    const fiches = (brut as Fiche[]).map((f, i) => {
      const a = parId.get(f.id);
      const garde =
        a &&
        a.op_uuid === f.op_uuid &&
        a.version_enregistrement === f.version_enregistrement &&
        a.modifie_le === f.modifie_le
          ? a
          : f;
      if (identique && avant![i] !== garde) identique = false;
      return garde;
    });
    tables[table] = identique ? avant! : fiches;
  }
  return tables;
}

/** The previous object when the new one holds the same values, so screens are not redrawn. */
function memeValeur<T>(avant: T, apres: T): T {
  return avant && apres && JSON.stringify(avant) === JSON.stringify(apres) ? avant : apres;
}

const versionDe = (f: Fiche | undefined) =>
  typeof f?.version_enregistrement === 'number' && f.version_enregistrement >= 1 ? f.version_enregistrement : 1;

export class ClientSecondaire {
  etat: EtatSecondaire = {
    info: null,
    invite: '',
    jeton: null,
    compte: null,
    structure: STRUCTURE_DEFAUT,
    tables: null,
    enLigne: true,
    enAttente: 0,
    message: '',
    alerte: null,
    ecartees: 0,
  };
  /** The snapshot tables with the changes the host accepted since laid over them. */
  private base: Tables | null = null;
  /** What `base` is of the host's snapshot, to be sent only what changed since. */
  private repere: RepereSnapshot | null = null;
  private numeroDemande = 0;
  private dernierAdopte = 0;
  private arrets: (() => void)[] = [];
  private ticEnCours = false;
  private rejeuEnCours: Promise<void> | null = null;
  private derniereActivite = 0;
  private masqueDepuis: number | null = null;
  private readonly ecouteurs = new Set<(e: EtatSecondaire) => void>();
  private readonly ecouteursTables = new Set<() => void>();
  private readonly vues = new Map<string, VueTable>();
  readonly env: Environnement;

  constructor(env: Partial<Environnement> = {}) {
    this.env = { session: stockageSession, local: stockageLocal, repeter: repeterPlateforme, ...env };
    this.etat.enAttente = this.lire().length;
  }

  ecouter(f: (e: EtatSecondaire) => void): () => void {
    this.ecouteurs.add(f);
    return () => this.ecouteurs.delete(f);
  }

  private changer(partiel: Partial<EtatSecondaire>, tablesChangees = false): void {
    const cles = Object.keys(partiel) as (keyof EtatSecondaire)[];
    if (!tablesChangees && cles.every((k) => this.etat[k] === partiel[k])) return;
    this.etat = { ...this.etat, ...partiel };
    for (const f of this.ecouteurs) f(this.etat);
    if (tablesChangees) for (const f of this.ecouteursTables) f();
  }

  private lire(): ChangementWifi[] {
    const { file, ecartees } = lireFile(this.env.local);
    if (ecartees && ecartees !== this.etat.ecartees) {
      this.etat = { ...this.etat, ecartees };
    }
    return file;
  }

  /** Tables shown = base + queue; called whenever either changes. */
  private recomposer(file: readonly ChangementWifi[], partiel: Partial<EtatSecondaire> = {}): void {
    const tables = this.base ? appliquerFile(this.base, file) : null;
    this.changer({ ...partiel, tables, enAttente: file.length }, true);
  }

  /** Mode and host information found at page load. */
  entrer(info: InfoHote | null, invite: string): void {
    this.changer({ info, invite });
  }

  /** Kept in session storage the moment a sign-in answer carries it. */
  enregistrerJeton(jeton: string): void {
    this.env.session.ecrire(CLE_JETON, jeton);
  }

  jetonEnregistre(): string | null {
    return this.env.session.lire(CLE_JETON);
  }

  /** Start-up with a token in session storage: a valid session opens at once. */
  async reprendreSession(): Promise<boolean> {
    const jeton = this.jetonEnregistre();
    if (!jeton) return false;
    const a = await lireSnapshot(jeton);
    const compte = a.etat === 'reponse' && a.corps.ok === true ? compteDepuisHote(a.corps.compte) : null;
    if (a.etat !== 'reponse' || !compte) {
      this.env.session.supprimer(CLE_JETON);
      const message = a.etat === 'reponse' ? texte(a.corps.erreur) || MSG_REVOQUE_SNAPSHOT : MSG_RESEAU;
      this.changer({ message });
      return false;
    }
    this.adopterConnexion({ token: jeton, compte: a.corps.compte, structure: a.corps.structure });
    this.adopterSnapshot(a, ++this.numeroDemande);
    return true;
  }

  /** The sign-in answer (the join screen has stored the token already). */
  adopterConnexion(reponse: { token: string; compte: unknown; structure?: unknown }): void {
    const compte = compteDepuisHote(reponse.compte);
    if (!compte) return;
    this.env.session.ecrire(CLE_JETON, reponse.token);
    this.arreterMinuteries();
    this.base = {};
    this.repere = null;
    this.derniereActivite = maintenant().getTime();
    this.masqueDepuis = null;
    this.recomposer(this.lire(), {
      jeton: reponse.token,
      compte,
      structure: structureDepuisHote(reponse.structure) ?? STRUCTURE_DEFAUT,
      message: '',
      alerte: null,
      enLigne: true,
    });
    definirResolveurWifi((c, choix) => this.resoudreConflitWifi(c, choix));
    this.arrets.push(this.env.repeter(() => void this.tic(), PERIODE_SYNCHRO_SECONDAIRE_MS));
    this.arrets.push(this.env.repeter(() => this.verifierInactivite(), INTERVALLE_INACTIVITE_MS));
  }

  /** One beat of the 4-second timer; a beat still waiting for the host lets the next pass. */
  async tic(): Promise<void> {
    if (this.ticEnCours || !this.etat.jeton || !this.etat.compte) return;
    this.ticEnCours = true;
    try {
      await this.synchroniser();
    } finally {
      this.ticEnCours = false;
    }
  }

  /** "Synchroniser": replays when changes wait, refreshes otherwise. */
  async synchroniser(): Promise<void> {
    if (this.lire().length) await this.rejouerFileHorsLigne();
    else await this.rafraichirSnapshot();
  }

  async rafraichirSnapshot(): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const numero = ++this.numeroDemande;
    const repere = this.repere;
    const a = await lireSnapshot(jeton, repere);
    if (this.etat.jeton !== jeton) return; // signed out meanwhile
    if (a.etat === 'reponse' && a.statut === 304) {
      // Nothing changed since what the device holds.
      if (numero >= this.dernierAdopte) this.changer({ enLigne: true, alerte: null });
      return;
    }
    if (a.etat !== 'injoignable' && (a.statut === 401 || a.statut === 403)) {
      const erreur = a.etat === 'reponse' ? texte(a.corps.erreur) : '';
      this.deconnecterLocalement(erreur || MSG_REVOQUE_SNAPSHOT);
      return;
    }
    if (a.etat !== 'reponse' || a.corps.ok !== true) {
      this.changer({ enLigne: false, alerte: alerteInjoignable(a) });
      return;
    }
    this.adopterSnapshot(a, numero);
  }

  private adopterSnapshot(a: Appel & { etat: 'reponse' }, numero: number): void {
    if (numero < this.dernierAdopte) return; // a later answer is already in place
    const corps: Corps = a.corps;
    const delta = corps.delta === true;
    // A delta from another point than what the device holds (an answer overtaken by a later
    // one) cannot be laid over it: the next beat asks again.
    if (delta && (!estDeltaDe(corps, this.repere) || !this.base)) return;
    const compte = memeValeur(
      this.etat.compte,
      corps.compte === undefined ? this.etat.compte : compteDepuisHote(corps.compte),
    );
    const structure = memeValeur(
      this.etat.structure,
      corps.structure === undefined ? this.etat.structure : structureDepuisHote(corps.structure),
    );
    const lues = delta
      ? tablesDuDelta(corps, this.base!)
      : corps.tables === undefined
        ? this.base
        : tablesDuSnapshot(corps.tables, this.base);
    // Unchanged tables keep their arrays: then nothing is redrawn.
    const base = this.base;
    const tables = lues && base && TABLES_FICHES.every((t) => lues[t] === base[t]) ? base : lues;
    if (!compte || !structure || !tables) {
      this.changer({ enLigne: false, alerte: MSG_ILLISIBLE });
      return;
    }
    this.dernierAdopte = numero;
    this.repere = repereDe(a);
    const partiel = { enLigne: true, alerte: null, compte, structure };
    if (tables === this.base) {
      this.changer(partiel);
      return;
    }
    this.base = tables;
    this.recomposer(this.lire(), partiel);
  }

  async soumettreChangementWifi(demande: DemandeChangement): Promise<ResultatChangement> {
    const jeton = this.etat.jeton;
    if (!jeton) return { ok: false, message: 'Session Wi-Fi non active.' };
    const c = completerChangement(demande);
    const issue = issueMutation(await envoyerMutation(jeton, c, false));
    switch (issue.sorte) {
      case 'revoque':
        this.deconnecterLocalement(issue.message);
        return { ok: false, message: issue.message };
      case 'horsLigne': {
        const file = ajouterAFile(this.lire(), c);
        ecrireFile(this.env.local, file);
        this.recomposer(file, { enLigne: false, alerte: issue.alerte });
        return { ok: true, horsLigne: true, record: c.record, message: MSG_HORS_LIGNE };
      }
      case 'conflit':
        if (c.type === 'upsert' && issue.courant) {
          ajouterConflits([
            { id: String(c.record!.id), table: c.table, local: c.record!, distant: issue.courant, source: 'wifi' },
          ]);
          return { ok: false, conflit: true, message: MSG_CONFLIT };
        }
        return { ok: false, message: issue.message };
      case 'accepte': {
        const record = issue.record ?? c.record;
        // Shown at once; the refresh that follows brings the host's whole view.
        if (this.base) this.base = appliquerChangement(this.base, record ? { ...c, record } : c);
        this.recomposer(this.lire(), { enLigne: true, alerte: null });
        void this.rafraichirSnapshot();
        return { ok: true, record };
      }
      default:
        return { ok: false, message: issue.message };
    }
  }

  rejouerFileHorsLigne(): Promise<void> {
    // One replay at a time in this tab: a second request joins the running one.
    if (!this.rejeuEnCours) this.rejeuEnCours = this.rejouer().finally(() => (this.rejeuEnCours = null));
    return this.rejeuEnCours;
  }

  private async rejouer(): Promise<void> {
    const jeton = this.etat.jeton;
    const file = this.lire();
    if (!file.length || !jeton) return;
    const conflits: ConflitSync[] = [];
    const livres: ChangementWifi[] = [];
    let alerte: string | null = null;
    for (const c of file) {
      const issue = issueMutation(await envoyerMutation(jeton, c, false));
      if (issue.sorte === 'revoque') {
        this.deconnecterLocalement(issue.message);
        return;
      }
      if (issue.sorte === 'horsLigne') {
        alerte = issue.alerte;
        break;
      }
      if (issue.sorte === 'conflit' && c.type === 'upsert' && issue.courant) {
        conflits.push({
          id: String(c.record!.id),
          table: c.table,
          local: c.record!,
          distant: issue.courant,
          source: 'wifi',
        });
      }
      if (issue.sorte === 'accepte' && this.base) this.base = appliquerChangement(this.base, c);
      livres.push(c);
    }
    // Another tab, or a send made meanwhile, may have changed the queue: only the entries
    // delivered here leave it, each exactly as it was sent.
    const envoyes = new Set(livres.map((c) => JSON.stringify(c)));
    const restante = this.lire().filter((c) => !envoyes.has(JSON.stringify(c)));
    ecrireFile(this.env.local, restante);
    if (this.etat.jeton !== jeton) return;
    ajouterConflits(conflits);
    if (alerte) {
      this.recomposer(restante, { enLigne: false, alerte });
      return;
    }
    this.recomposer(restante, { enLigne: true, alerte: null });
    if (!restante.length) await this.rafraichirSnapshot();
  }

  /** The conflict window's choice for a conflict of source "wifi". */
  async resoudreConflitWifi(conflit: ConflitSync, choix: ChoixConflit): Promise<void> {
    const jeton = this.etat.jeton;
    let file = this.lire().filter((c) => !(c.table === conflit.table && c.record?.id === conflit.id));
    if (choix === 'local' && jeton) {
      const force = completerChangement({
        type: 'upsert',
        table: conflit.table,
        record: { ...conflit.local, op_uuid: uuid() },
        base_version: versionDe(conflit.distant),
      });
      const a = await envoyerMutation(jeton, force, true);
      // The kept version is never dropped: if it did not reach the host it waits in the
      // queue, based on the host's version, like any other change.
      if (issueMutation(a).sorte === 'horsLigne') file = ajouterAFile(file, force);
    }
    ecrireFile(this.env.local, file);
    this.recomposer(file);
    await this.rafraichirSnapshot();
  }

  /** A refusal by the host: back to the join screen with its message; the queue stays. */
  deconnecterLocalement(message: string): void {
    this.env.session.supprimer(CLE_JETON);
    this.arreterMinuteries();
    definirResolveurWifi(null);
    // Wi-Fi conflicts can only be settled while signed in to the host.
    if (lireConflits().some((c) => c.source === 'wifi')) viderConflits();
    this.base = null;
    this.repere = null;
    this.changer({ jeton: null, compte: null, tables: null, message, alerte: null }, true);
  }

  /** "Déconnexion", the padlock, inactivity: the host is told, without waiting for it. */
  deconnecter(message = MSG_DECONNECTE): void {
    const jeton = this.etat.jeton;
    this.env.session.supprimer(CLE_JETON);
    if (jeton) void deconnecterWifi(jeton).catch(() => undefined);
    this.deconnecterLocalement(message);
  }

  noterActivite(): void {
    this.derniereActivite = maintenant().getTime();
  }

  verifierInactivite(): void {
    if (!this.etat.jeton) return;
    if (maintenant().getTime() - this.derniereActivite >= DUREE_INACTIVITE_WIFI_MS) this.deconnecter(MSG_INACTIVITE);
  }

  changerVisibilite(cachee: boolean): void {
    const t = maintenant().getTime();
    if (cachee) {
      this.masqueDepuis = t;
      return;
    }
    const depuis = this.masqueDepuis;
    this.masqueDepuis = null;
    if (this.etat.jeton && depuis !== null && t - depuis >= DUREE_INACTIVITE_WIFI_MS)
      this.deconnecter(MSG_ARRIERE_PLAN);
  }

  private arreterMinuteries(): void {
    for (const a of this.arrets) a();
    this.arrets = [];
  }

  private vue(table: string): VueTable {
    const fiches = this.etat.tables?.[table] ?? [];
    const precedente = this.vues.get(table);
    if (precedente && precedente.fiches === fiches) return precedente;
    const v = creerVueTable(fiches, precedente);
    this.vues.set(table, v);
    return v;
  }

  /** The records depot the module screens use on this device outside training mode. */
  readonly depot: DepotFiches = {
    lire: async (table) => ({ ok: true, vue: this.vue(table) }),
    enCache: (table) => (this.etat.tables ? this.vue(table) : undefined),
    enregistrer: async (table, valeurs, _utilisateur, _formation, baseVersion): Promise<ResultatDepot> => {
      const instant = instantIso(maintenant());
      const record: Fiche = {
        ...valeurs,
        id: typeof valeurs.id === 'string' && valeurs.id ? valeurs.id : uuid(),
        op_uuid: uuid(),
        version_enregistrement: baseVersion === undefined ? 1 : baseVersion + 1,
        cree_le: typeof valeurs.cree_le === 'string' && valeurs.cree_le ? valeurs.cree_le : instant,
        modifie_le: instant,
        est_exemple: false,
        est_formation: false,
      };
      const demande: DemandeChangement = { type: 'upsert', table, record };
      if (baseVersion !== undefined) demande.base_version = baseVersion;
      const r = await this.soumettreChangementWifi(demande);
      return { ok: r.ok, fiche: r.record, horsLigne: r.horsLigne, conflit: r.conflit, message: r.message };
    },
    supprimer: async (table, ids): Promise<ResultatDepot> => {
      let nb = 0;
      let horsLigne = false;
      for (const id of ids) {
        const r = await this.soumettreChangementWifi({ type: 'delete', table, id });
        if (!r.ok) return { ok: false, nb, message: r.message };
        nb++;
        horsLigne ||= !!r.horsLigne;
      }
      return { ok: true, nb, horsLigne, message: horsLigne ? MSG_HORS_LIGNE : undefined };
    },
    compter: async () => {
      const compteurs: Record<string, number> = {};
      for (const m of MODULES) {
        compteurs[m.id] = (this.etat.tables?.[m.table] ?? []).filter((f) => f.est_formation !== true).length;
      }
      return { ok: true, compteurs };
    },
    chargerExemples: async () => ({
      ok: false,
      message: "Les données d'exemple ne se chargent que sur l'appareil maître.",
    }),
    abonner: (f) => {
      this.ecouteursTables.add(f);
      return () => this.ecouteursTables.delete(f);
    },
  };
}

/** The queued form of a change: its op_uuid (an upsert's record carries its own) and time. */
export function completerChangement(d: DemandeChangement): ChangementWifi {
  const opUuid =
    d.type === 'upsert' && typeof d.record?.op_uuid === 'string' && d.record.op_uuid ? d.record.op_uuid : uuid();
  const c = { op_uuid: opUuid, type: d.type, table: d.table } as ChangementWifi;
  if (d.type === 'upsert') c.record = d.record;
  else c.id = d.id;
  if (d.type === 'upsert' && d.base_version !== undefined) c.base_version = d.base_version;
  c.cree_le = instantIso(maintenant());
  return c;
}

/** The device's one client (the page serves one device). */
export const clientSecondaire = new ClientSecondaire();
