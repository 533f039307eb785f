// The principal's side of the LAN host: start and stop, publication of the snapshot, the
// 2-second pull-and-apply cycle (never two at once) and device revocation. One coordinator per
// page, made by the application at start; its native commands and its timer come from the
// platform layer unless given. Pulled record changes go through the store's save and delete in
// the collaborator's name (mutationsWifi.ts), the batch being applied is kept on disk
// (lotWifi.ts); accounts and invitations coming back are merged with what the principal changed meanwhile (fusion.ts).
import { ajouterJournal, ecrireCompte, lireComptes } from '../store';
import { repeter, type Repeter } from '../platform/minuterie';
import { invoquerNatif, pontNatifDisponible } from '../platform/pontNatif';
import {
  ETAT_WIFI_ARRETE,
  etatWifiDepuis,
  lireEtatEquipe,
  modifierEtatEquipe,
  PERIODE_TIRAGE_MS,
  PORT_WIFI_DEFAUT,
  utilisateurJournal,
  type SessionWifi,
} from './etatEquipe';
import { fusionnerInvitations, SuiviComptes } from './fusion';
import { lienInvitation, lireInvitationsStockees, persisterInvitations } from './invitations';
import { LotWifi } from './lotWifi';
import { analyser, appliquerMutation } from './mutationsWifi';
import { construirePublicationWifi } from './snapshot';
import { texteErreur } from '../model/valeurs';

export const MSG_SANS_NATIF =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
/** The changes of a pull not yet stored here: those after the stored cursor of the same host. */
export function changementsNonStockes(
  mutations: unknown,
  stocke: string | null,
  curseurPull: string | null,
): unknown[] {
  const liste = Array.isArray(mutations) ? mutations : [];
  const instance = (c: string) => c.slice(0, Math.max(0, c.lastIndexOf(':')));
  if (!stocke || !curseurPull || instance(stocke) !== instance(curseurPull)) return liste;
  const dernier = Number(stocke.slice(stocke.lastIndexOf(':') + 1));
  if (!Number.isFinite(dernier)) return liste;
  return liste.filter((m) => {
    const seq = (m as { seq?: unknown } | null)?.seq;
    return typeof seq !== 'number' || seq > dernier;
  });
}

export const MSG_ARRETE = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';

export interface ResultatAction {
  ok: boolean;
  message: string;
}

/** What the coordinator reaches outside itself; each defaults to the platform layer's. */
export interface EnvironnementWifi {
  invoquer: <T>(nom: string, args?: Record<string, unknown>) => Promise<T>;
  natifDisponible: () => boolean;
  repeter: Repeter;
}

// An element that keeps failing is given up after MAX_ESSAIS cycles so it cannot stall the rest.
const MAX_ESSAIS = 3;

export class CoordinateurWifi {
  readonly suiviComptes = new SuiviComptes();
  private readonly env: EnvironnementWifi;
  private readonly ecouteursApplication = new Set<() => void>();
  private occupe = false;
  private arreterMinuterie: (() => void) | null = null;
  // The tables the host holds from our last publication, or null when unknown (never
  // published, stopped, or a publication failed): the next publication then carries them all.
  // Publications go out one at a time, so that the host receives them in the order built.
  private tablesDeLHote: readonly string[] | null = null;
  private publicationEnCours: Promise<unknown> = Promise.resolve();
  private readonly lot = new LotWifi();

  constructor(env: Partial<EnvironnementWifi> = {}) {
    this.env = { invoquer: invoquerNatif, natifDisponible: pontNatifDisponible, repeter, ...env };
  }

  /** Called after each cycle that applied at least one pulled record change. */
  surChangementsTires(f: () => void): () => void {
    this.ecouteursApplication.add(f);
    return () => this.ecouteursApplication.delete(f);
  }

  /** The periodic cycle runs exactly while the host runs and the native commands exist. */
  private armerMinuterie(): void {
    const doitTourner = lireEtatEquipe().wifi.actif && this.env.natifDisponible();
    if (doitTourner && !this.arreterMinuterie)
      this.arreterMinuterie = this.env.repeter(() => void this.cycleTirage(), PERIODE_TIRAGE_MS);
    if (!doitTourner && this.arreterMinuterie) {
      this.arreterMinuterie();
      this.arreterMinuterie = null;
    }
  }

  /** Stops the periodic cycle for good (the page is leaving, or another coordinator takes over). */
  arreter(): void {
    this.arreterMinuterie?.();
    this.arreterMinuterie = null;
  }

  /** Start-up of the principal: invitations from the store, then the host's state. */
  async demarrer(): Promise<void> {
    try {
      const stockees = await lireInvitationsStockees();
      if (stockees) modifierEtatEquipe({ invitations: stockees });
    } catch {
      /* the list stays empty in memory; the store is read again at the next snapshot */
    }
    await this.reprendreLot();
    if (!this.env.natifDisponible()) return;
    let wifi = { ...ETAT_WIFI_ARRETE, sessions: [] as SessionWifi[] };
    try {
      wifi = etatWifiDepuis(analyser(await this.env.invoquer<string>('etat_serveur_wifi')));
    } catch {
      /* taken as stopped */
    }
    modifierEtatEquipe({ wifi });
    this.armerMinuterie();
  }

  /** Benchmarks: the next publication carries every table again, as first written. */
  oublierTablesDeLHote(): void {
    this.tablesDeLHote = null;
  }

  /** Builds the snapshot and hands it to the host. Rejects on a failure. */
  publierSnapshot(): Promise<void> {
    const publication = this.publicationEnCours.then(async () => {
      const lecture = this.suiviComptes.lectureAvantPublication();
      const { texte, tables } = await construirePublicationWifi(this.tablesDeLHote);
      this.tablesDeLHote = null;
      await this.env.invoquer('maj_snapshot_wifi', { snapshotJson: texte });
      this.tablesDeLHote = tables;
      this.suiviComptes.publie(lecture);
    });
    this.publicationEnCours = publication.catch(() => {});
    return publication;
  }

  /** At start: a batch left by a program that did not finish it is applied from where it stopped. */
  private async reprendreLot(): Promise<void> {
    try {
      if (!(await this.lot.reprendre())) return;
    } catch {
      return;
    }
    if (this.occupe) return;
    this.occupe = true;
    const compte = { appliques: 0 };
    try {
      await this.appliquerMutations([], compte);
      if (!this.lot.enSuspens.comptes_maj && !this.lot.enSuspens.invitations_maj) await this.lot.effacer();
    } catch {
      /* the next cycle goes on from where this stopped */
    } finally {
      this.occupe = false;
      this.signaler(compte.appliques);
    }
  }

  private signaler(appliques: number): void {
    if (appliques > 0) for (const f of [...this.ecouteursApplication]) f();
  }

  /** Applies the suspended changes then `nouvelles`, in order; on a failure keeps the rest. */
  private async appliquerMutations(
    nouvelles: unknown,
    compte: { appliques: number },
    listes = false,
    curseur: string | null = null,
  ): Promise<void> {
    const enSuspens = this.lot.enSuspens;
    const arrivees = Array.isArray(nouvelles) ? nouvelles : [];
    enSuspens.mutations = [...enSuspens.mutations, ...arrivees];
    if (arrivees.length > 0 || listes) await this.lot.ecrire(arrivees.length > 0 ? curseur : null);
    // Stored here: the host may let them go.
    if (curseur) await this.env.invoquer('confirmer_mutations_wifi', { curseur }).catch(() => undefined);
    while (enSuspens.mutations.length > 0) {
      try {
        if (await appliquerMutation(enSuspens.mutations[0], enSuspens.peutEtreApplique)) compte.appliques++;
      } catch (e) {
        if (++enSuspens.essais < MAX_ESSAIS) throw e;
      }
      enSuspens.mutations = enSuspens.mutations.slice(1);
      enSuspens.essais = 0;
      enSuspens.peutEtreApplique = false;
      if (this.lot.ecrit) await this.lot.avancer();
    }
  }

  /**
   * One pull-and-apply cycle; does nothing while another runs. Resolves true when the cycle
   * ran to its end; a failure ends it silently (what was applied stays applied, what was not
   * is applied by the next cycle).
   */
  async cycleTirage(): Promise<boolean> {
    if (this.occupe) return false;
    this.occupe = true;
    const enSuspens = this.lot.enSuspens;
    const compte = { appliques: 0 };
    try {
      const debut = this.suiviComptes.debutTirage();
      const resultat = analyser(await this.env.invoquer<string>('tirer_mutations_wifi'));
      // A newer copy of the host's lists replaces one a failed cycle left behind.
      if (Array.isArray(resultat.comptes_maj)) enSuspens.comptes_maj = resultat.comptes_maj;
      if (Array.isArray(resultat.invitations_maj)) enSuspens.invitations_maj = resultat.invitations_maj;
      const listes = Array.isArray(resultat.comptes_maj) || Array.isArray(resultat.invitations_maj);
      const curseur = typeof resultat.curseur === 'string' ? resultat.curseur : null;
      const nouvelles = changementsNonStockes(resultat.mutations, curseur ? await this.lot.curseur() : null, curseur);
      await this.appliquerMutations(nouvelles, compte, listes, curseur);

      const comptesMaj = enSuspens.comptes_maj;
      const aEcrire = this.suiviComptes.fusionner(debut, comptesMaj, await lireComptes());
      for (const c of aEcrire) await ecrireCompte(c);
      enSuspens.comptes_maj = null;
      if (comptesMaj) modifierEtatEquipe({ versionComptes: lireEtatEquipe().versionComptes + 1 });

      const invitationsMaj = enSuspens.invitations_maj;
      if (invitationsMaj) {
        // Merged against the list as it is now, then written from memory: an invitation added
        // on the principal while this cycle awaits is neither dropped nor written over.
        modifierEtatEquipe({ invitations: fusionnerInvitations(lireEtatEquipe().invitations, invitationsMaj) });
        await persisterInvitations(() => lireEtatEquipe().invitations);
        enSuspens.invitations_maj = null;
      }
      await this.lot.effacer();

      const { wifi } = lireEtatEquipe();
      if (wifi.actif) {
        // The pull also says whether the host can still write and who keeps failing to sign in.
        const lu = etatWifiDepuis(resultat, wifi);
        modifierEtatEquipe({
          wifi: {
            ...wifi,
            sessions: lu.sessions,
            revision: lu.revision,
            ecriture_impossible: lu.ecriture_impossible,
            tentatives: lu.tentatives,
          },
        });
      }
      await this.publierSnapshot();
      return true;
    } catch {
      return false;
    } finally {
      this.occupe = false;
      this.signaler(compte.appliques);
    }
  }

  /** On-demand cycle (settings saved, a record changed on the principal) while the host runs. */
  demanderCycle(): void {
    if (lireEtatEquipe().wifi.actif && this.env.natifDisponible()) void this.cycleTirage();
  }

  /** Starts the host when stopped, stops it when running. */
  async basculer(): Promise<ResultatAction> {
    if (!this.env.natifDisponible()) return { ok: false, message: MSG_SANS_NATIF };
    const precedent = lireEtatEquipe().wifi;
    try {
      if (precedent.actif) {
        await this.env.invoquer('arreter_serveur_wifi');
        this.tablesDeLHote = null;
        modifierEtatEquipe({ wifi: { ...ETAT_WIFI_ARRETE, sessions: [] } });
        this.armerMinuterie();
        await ajouterJournal(utilisateurJournal(), 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
        return { ok: true, message: MSG_ARRETE };
      }
      const lecture = this.suiviComptes.lectureAvantPublication();
      const { texte, tables } = await construirePublicationWifi(null);
      this.tablesDeLHote = null;
      const wifi = etatWifiDepuis(
        analyser(
          await this.env.invoquer<string>('demarrer_serveur_wifi', { port: PORT_WIFI_DEFAUT, snapshotJson: texte }),
        ),
      );
      this.tablesDeLHote = tables;
      this.suiviComptes.publie(lecture);
      const affichee = lireEtatEquipe().invitationAffichee;
      modifierEtatEquipe({
        wifi,
        invitationAffichee:
          affichee && wifi.url_base
            ? { ...affichee, lien_local: lienInvitation(wifi.url_base, affichee.code) }
            : affichee,
      });
      this.armerMinuterie();
      await ajouterJournal(utilisateurJournal(), 'DEMARRAGE_WIFI_LOCAL', wifi.url_base, 'actif');
      return {
        ok: true,
        message: `Partage Wi-Fi local actif sur ${wifi.url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
      };
    } catch (e) {
      return { ok: false, message: `Impossible de basculer le serveur Wi-Fi local : ${texteErreur(e)}` };
    }
  }

  /** Ends one device's session; a failure changes nothing and says nothing. */
  async revoquerAppareil(token: string, label: string): Promise<ResultatAction | null> {
    try {
      await this.env.invoquer('revoquer_session_wifi', { token });
      await ajouterJournal(utilisateurJournal(), 'REVOCATION_APPAREIL_WIFI', label, String(token).slice(0, 10));
      const { wifi } = lireEtatEquipe();
      modifierEtatEquipe({ wifi: { ...wifi, sessions: wifi.sessions.filter((s) => s.token !== token) } });
      return { ok: true, message: `Appareil « ${label} » déconnecté et révoqué immédiatement.` };
    } catch {
      return null;
    }
  }
}

let courant: CoordinateurWifi | null = null;

/** The page's coordinator, made at first use when the application did not make one. */
export function coordinateurWifi(): CoordinateurWifi {
  courant ??= new CoordinateurWifi();
  return courant;
}

/** Makes the page's coordinator (the application at start, a test or a benchmark with its own
 *  commands or timer); the one it replaces stops its timer. */
export function creerCoordinateurWifi(env: Partial<EnvironnementWifi> = {}): CoordinateurWifi {
  courant?.arreter();
  courant = new CoordinateurWifi(env);
  return courant;
}
