// The secondary device's client: what a browser served by the principal's LAN host holds once a
// collaborator signs in. Its lists are the host's latest snapshot with the device's own
// undelivered changes (the offline queue) laid over them; each change goes to the host at
// once, or into the queue when the host cannot be reached; revocations sign the device out
// and version conflicts go to the conflict window. Nobody is told a change was kept unless the
// queue holds it, and a change the host refuses during a replay stays, with the host's
// message, until the user sends it again or discards it.
// The application creates one client when the page runs as a secondary device; nothing here
// runs, or reads storage, before that.
import { stockageLocal, stockageSession, type Stockage } from '../../platform/stockage';
import { repeter as repeterPlateforme, type Repeter } from '../../platform/minuterie';
import { STRUCTURE_DEFAUT, type DepotFiches } from '../../store';
import { definirResolveurWifi, lireConflits, viderConflits, type ChoixConflit, type ConflitSync } from '../../sync';
import { deconnecterWifi, envoyerMutation, lireSnapshot, texte } from './api';
import { creerDepotSecondaire, MSG_HORS_LIGNE, type ResultatChangement } from './depot';
import type { InfoHote } from './detection';
import { EtatObserve, type EtatSecondaire } from './etat';
import { creerFileAppareil, type FileAppareil, type LectureFile } from './fileAppareil';
import { appliquerChangement, appliquerFile, completerChangement, type DemandeChangement } from './fileHorsLigne';
import { MinuteriesSecondaire } from './minuteries';
import { MSG_REVOQUE_SNAPSHOT, MSG_RESEAU, compteDepuisHote, issueMutation, structureDepuisHote } from './reponses';
import { Rejeu } from './rejeu';
import { SuiviSnapshot } from './suiviSnapshot';

export const CLE_JETON = 'korval-wifi-secondary-token';
const MSG_DECONNECTE = "Vous avez été déconnecté de l'équipe.";
const MSG_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
const MSG_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";
export const MSG_CONFLIT = 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MSG_STOCKAGE_REFUSE =
  "Hors ligne, et cet appareil refuse d'enregistrer l'opération (mémoire pleine ou navigation privée) : " +
  "elle n'a pas été gardée. Réessayez au retour du Wi-Fi.";

export interface Environnement {
  session: Stockage;
  local: Stockage;
  repeter: Repeter;
  file: FileAppareil;
}

export class ClientSecondaire {
  private readonly observe = new EtatObserve();
  private readonly snapshot: SuiviSnapshot;
  private readonly rejeu: Rejeu;
  private readonly minuteries: MinuteriesSecondaire;
  private lecture: LectureFile = { enAttente: [], refusees: [], ecartees: 0 };
  private ticEnCours = false;
  readonly env: Environnement;
  /** The records depot the module screens use on this device outside training mode. */
  readonly depot: DepotFiches;

  constructor(env: Partial<Environnement> = {}) {
    const local = env.local ?? stockageLocal;
    this.env = { session: stockageSession, local, repeter: repeterPlateforme, file: creerFileAppareil(local), ...env };
    this.minuteries = new MinuteriesSecondaire(this.env.repeter);
    this.snapshot = new SuiviSnapshot(this.observe, {
      relire: () => this.relire(),
      recomposer: (partiel) => this.recomposer(partiel),
      deconnecterLocalement: (m) => this.deconnecterLocalement(m),
    });
    this.rejeu = new Rejeu(this.env.file, this.snapshot, {
      jeton: () => this.etat.jeton,
      relire: () => this.relire(),
      recomposer: (partiel) => this.recomposer(partiel),
      deconnecterLocalement: (m) => this.deconnecterLocalement(m),
    });
    this.depot = creerDepotSecondaire({
      tables: () => this.etat.tables,
      soumettre: (d) => this.soumettreChangementWifi(d),
      ecouterTables: (f) => this.observe.ecouterTables(f),
    });
  }

  get etat(): EtatSecondaire {
    return this.observe.etat;
  }

  ecouter(f: (e: EtatSecondaire) => void): () => void {
    return this.observe.ecouter(f);
  }

  /** Reads the queue again (other tabs write it too); keeps the last reading when the browser
   *  will not let it be read. */
  private async relire(): Promise<LectureFile> {
    const lue = await this.env.file.lire();
    if (lue) this.lecture = lue;
    if (this.lecture.ecartees && this.lecture.ecartees !== this.etat.ecartees) {
      this.observe.changer({ ecartees: this.lecture.ecartees });
    }
    return this.lecture;
  }

  /** Tables shown = base + queue; called whenever either changes. */
  private recomposer(partiel: Partial<EtatSecondaire> = {}): void {
    const base = this.snapshot.base;
    const { enAttente, refusees } = this.lecture;
    const tables = base
      ? appliquerFile(
          base,
          enAttente.map((e) => e.changement),
        )
      : null;
    const refus = refusees.map(({ changement: c, refus }) => ({
      op_uuid: c.op_uuid,
      type: c.type,
      table: c.table,
      id: String(c.type === 'upsert' ? c.record?.id : c.id),
      message: refus ?? '',
    }));
    this.observe.changer({ ...partiel, tables, enAttente: enAttente.length, refusees: refus }, true);
  }

  /** Mode and host information found at page load. */
  entrer(info: InfoHote | null, invite: string): void {
    this.observe.changer({ info, invite });
  }

  /** Kept in session storage the moment a sign-in answer carries it. */
  enregistrerJeton(jeton: string): void {
    this.env.session.ecrire(CLE_JETON, jeton);
  }

  jetonEnregistre(): string | null {
    return this.env.session.lire(CLE_JETON);
  }

  /** Start-up: the queue is read (and carried over from an earlier version); with a token in
   *  session storage, a valid session opens at once. */
  async reprendreSession(): Promise<boolean> {
    await this.relire();
    this.recomposer();
    const jeton = this.jetonEnregistre();
    if (!jeton) return false;
    const a = await lireSnapshot(jeton);
    const compte = a.etat === 'reponse' && a.corps.ok === true ? compteDepuisHote(a.corps.compte) : null;
    if (a.etat !== 'reponse' || !compte) {
      this.env.session.supprimer(CLE_JETON);
      const message = a.etat === 'reponse' ? texte(a.corps.erreur) || MSG_REVOQUE_SNAPSHOT : MSG_RESEAU;
      this.observe.changer({ message });
      return false;
    }
    this.adopterConnexion({ token: jeton, compte: a.corps.compte, structure: a.corps.structure });
    this.snapshot.adopter(a, this.snapshot.nouvelleDemande());
    return true;
  }

  /** The sign-in answer (the join screen has stored the token already). */
  adopterConnexion(reponse: { token: string; compte: unknown; structure?: unknown }): void {
    const compte = compteDepuisHote(reponse.compte);
    if (!compte) return;
    this.env.session.ecrire(CLE_JETON, reponse.token);
    this.snapshot.commencer();
    this.recomposer({
      jeton: reponse.token,
      compte,
      structure: structureDepuisHote(reponse.structure) ?? STRUCTURE_DEFAUT,
      message: '',
      alerte: null,
      enLigne: true,
    });
    definirResolveurWifi((c, choix) => this.resoudreConflitWifi(c, choix));
    this.minuteries.demarrer(
      () => void this.tic(),
      () => this.verifierInactivite(),
    );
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
    if ((await this.relire()).enAttente.length) await this.rejouerFileHorsLigne();
    else await this.rafraichirSnapshot();
  }

  rafraichirSnapshot(): Promise<void> {
    return this.snapshot.rafraichir();
  }

  rejouerFileHorsLigne(): Promise<void> {
    return this.rejeu.lancer();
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
        // Told "kept" only once the browser has written it.
        if (!(await this.env.file.ajouter(c))) {
          this.observe.changer({ enLigne: false, alerte: issue.alerte });
          return { ok: false, message: MSG_STOCKAGE_REFUSE };
        }
        await this.relire();
        this.recomposer({ enLigne: false, alerte: issue.alerte });
        return { ok: true, horsLigne: true, record: c.record, message: MSG_HORS_LIGNE };
      }
      case 'conflit':
        if (c.type === 'upsert' && issue.courant) {
          this.rejeu.noterConflits([{ changement: c, courant: issue.courant }]);
          return { ok: false, conflit: true, message: MSG_CONFLIT };
        }
        return { ok: false, message: issue.message };
      case 'accepte': {
        const record = issue.record ?? c.record;
        // Shown at once; the refresh that follows brings the host's whole view.
        const base = this.snapshot.base;
        if (base) this.snapshot.base = appliquerChangement(base, record ? { ...c, record } : c);
        this.recomposer({ enLigne: true, alerte: null });
        void this.rafraichirSnapshot();
        return { ok: true, record };
      }
      case 'indisponible':
        return { ok: false, message: issue.erreur || "Action refusée par l'appareil maître." };
      default:
        return { ok: false, message: issue.message };
    }
  }

  /** The conflict window's choice for a conflict of source "wifi". */
  async resoudreConflitWifi(conflit: ConflitSync, choix: ChoixConflit): Promise<void> {
    await this.rejeu.resoudre(conflit, choix);
    await this.rafraichirSnapshot();
  }

  /** "Renvoyer" on a refused change: it waits in the queue again and goes at once. */
  async renvoyerRefusee(opUuid: string): Promise<void> {
    const e = this.lecture.refusees.find((r) => r.changement.op_uuid === opUuid);
    if (e && (await this.env.file.refuser(e.rang, null))) await this.rejouerFileHorsLigne();
  }

  /** "Abandonner" on a refused change: the user gives it up; only then it leaves the device. */
  async abandonnerRefusee(opUuid: string): Promise<void> {
    const e = this.lecture.refusees.find((r) => r.changement.op_uuid === opUuid);
    if (e) await this.env.file.retirer([e.rang]);
    await this.relire();
    this.recomposer();
  }

  /** A refusal by the host: back to the join screen with its message; the queue stays. */
  deconnecterLocalement(message: string): void {
    this.env.session.supprimer(CLE_JETON);
    this.minuteries.arreter();
    definirResolveurWifi(null);
    // Wi-Fi conflicts can only be settled while signed in to the host.
    if (lireConflits().some((c) => c.source === 'wifi')) viderConflits();
    this.snapshot.oublier();
    this.observe.changer({ jeton: null, compte: null, tables: null, message, alerte: null }, true);
  }

  /** "Déconnexion", the padlock, inactivity: the host is told, without waiting for it. */
  deconnecter(message = MSG_DECONNECTE): void {
    const jeton = this.etat.jeton;
    this.env.session.supprimer(CLE_JETON);
    if (jeton) void deconnecterWifi(jeton).catch(() => undefined);
    this.deconnecterLocalement(message);
  }

  noterActivite(): void {
    this.minuteries.noterActivite();
  }

  verifierInactivite(): void {
    if (this.etat.jeton && this.minuteries.inactif()) this.deconnecter(MSG_INACTIVITE);
  }

  changerVisibilite(cachee: boolean): void {
    if (this.minuteries.changerVisibilite(cachee) && this.etat.jeton) this.deconnecter(MSG_ARRIERE_PLAN);
  }
}

/** The device's one client, created by the application once the page runs as a secondary
 *  device. */
export function creerClientSecondaire(env: Partial<Environnement> = {}): ClientSecondaire {
  return new ClientSecondaire(env);
}
