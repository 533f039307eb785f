// The principal's side of the LAN host: start and stop, publication of the snapshot, the
// 2-second pull-and-apply cycle (never two at once) and device revocation. Pulled record
// changes go through the store's save and delete in the collaborator's name; accounts and
// invitations coming back are merged with what the principal changed meanwhile (fusion.ts).
import {
  ajouterJournal,
  CLE_LOT_WIFI,
  CLE_POSITION_LOT_WIFI,
  ecrireMeta,
  ecrireMetas,
  effacerMetas,
  lireMeta,
  ecrireCompte,
  enregistrerFiche,
  lireComptes,
  lireFiche,
  supprimerFiches,
  type Fiche,
} from '../store';
import { definitionParTable, estTableFiches } from '../model/catalogue';
import { CHAMPS_SYSTEME } from '../sync';
import { repeter } from '../platform/minuterie';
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
import { construirePublicationWifi } from './snapshot';

export const MSG_SANS_NATIF =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const MSG_ARRETE = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';

export interface ResultatAction {
  ok: boolean;
  message: string;
}

export const suiviComptes = new SuiviComptes();
const ecouteursApplication = new Set<() => void>();
let occupe = false;
let arreterMinuterie: (() => void) | null = null;

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

function analyser(texte: unknown): Record<string, unknown> {
  const v = typeof texte === 'string' ? JSON.parse(texte) : texte;
  return typeof v === 'object' && v !== null ? (v as Record<string, unknown>) : {};
}

/** Called after each cycle that applied at least one pulled record change. */
export function surChangementsTires(f: () => void): () => void {
  ecouteursApplication.add(f);
  return () => ecouteursApplication.delete(f);
}

/** The periodic cycle runs exactly while the host runs and the native commands exist. */
function armerMinuterie(): void {
  const doitTourner = lireEtatEquipe().wifi.actif && pontNatifDisponible();
  if (doitTourner && !arreterMinuterie) arreterMinuterie = repeter(() => void cycleTirageWifi(), PERIODE_TIRAGE_MS);
  if (!doitTourner && arreterMinuterie) {
    arreterMinuterie();
    arreterMinuterie = null;
  }
}

/** Start-up of the principal: invitations from the store, then the host's state. */
export async function demarrerCoordinationWifi(): Promise<void> {
  try {
    const stockees = await lireInvitationsStockees();
    if (stockees) modifierEtatEquipe({ invitations: stockees });
  } catch {
    /* the list stays empty in memory; the store is read again at the next snapshot */
  }
  await reprendreLot();
  if (!pontNatifDisponible()) return;
  let wifi = { ...ETAT_WIFI_ARRETE, sessions: [] as SessionWifi[] };
  try {
    wifi = etatWifiDepuis(analyser(await invoquerNatif<string>('etat_serveur_wifi')));
  } catch {
    /* taken as stopped */
  }
  modifierEtatEquipe({ wifi });
  armerMinuterie();
}

// The tables the host holds from our last publication, or null when unknown (never
// published, stopped, or a publication failed): the next publication then carries them all.
// Publications go out one at a time, so that the host receives them in the order built.
let tablesDeLHote: readonly string[] | null = null;
let publicationEnCours: Promise<unknown> = Promise.resolve();

/** Benchmarks: the next publication carries every table again, as first written. */
export function oublierTablesDeLHote(): void {
  tablesDeLHote = null;
}

/** Builds the snapshot and hands it to the host. Rejects on a failure. */
export function publierSnapshotWifi(): Promise<void> {
  const publication = publicationEnCours.then(async () => {
    const lecture = suiviComptes.lectureAvantPublication();
    const { texte, tables } = await construirePublicationWifi(tablesDeLHote);
    tablesDeLHote = null;
    await invoquerNatif('maj_snapshot_wifi', { snapshotJson: texte });
    tablesDeLHote = tables;
    suiviComptes.publie(lecture);
  });
  publicationEnCours = publication.catch(() => {});
  return publication;
}

// What a pull handed over and a failed cycle could not apply yet. The host's queue is empty
// once pulled, so dropping this would lose accepted changes; the next cycle applies it first.
// An element that keeps failing is given up after MAX_ESSAIS cycles so it cannot stall the rest.
const MAX_ESSAIS = 3;
let enSuspens: {
  mutations: unknown[];
  essais: number;
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  /** The first element may already be in the store (resumed after the program was killed). */
  peutEtreApplique: boolean;
} = { mutations: [], essais: 0, comptes_maj: null, invitations_maj: null, peutEtreApplique: false };

// The same, on disk. A pull also empties the host's state file, so a program killed while a
// batch is being applied would lose the rest for good, although the devices were told it was
// accepted. The batch is written to the store before its first element is applied, with the
// position of the next element to apply kept beside it (a small write after each element),
// and read back at the next start. At most the element in flight when the program died can
// be met twice: an upsert carries its op_uuid, which the store already holds then, and a
// delete of a record that is no longer there is skipped.
let lotEcrit = false;
let positionLot = 0;

async function ecrireLot(): Promise<void> {
  const { mutations, comptes_maj, invitations_maj } = enSuspens;
  await ecrireMetas({
    [CLE_LOT_WIFI]: { mutations, comptes_maj, invitations_maj },
    [CLE_POSITION_LOT_WIFI]: 0,
  });
  lotEcrit = true;
  positionLot = 0;
}

async function avancerLot(): Promise<void> {
  await ecrireMeta(CLE_POSITION_LOT_WIFI, ++positionLot);
}

async function effacerLot(): Promise<void> {
  if (!lotEcrit) return;
  await effacerMetas([CLE_LOT_WIFI, CLE_POSITION_LOT_WIFI]);
  lotEcrit = false;
}

/** At start: a batch left by a program that did not finish it is applied from where it stopped. */
async function reprendreLot(): Promise<void> {
  try {
    const brut = await lireMeta(CLE_LOT_WIFI);
    if (typeof brut !== 'object' || brut === null) return;
    const lot = brut as Record<string, unknown>;
    const position = Number((await lireMeta(CLE_POSITION_LOT_WIFI)) ?? 0);
    const mutations = Array.isArray(lot.mutations) ? lot.mutations : [];
    const debut = Number.isInteger(position) && position > 0 ? position : 0;
    enSuspens = {
      mutations: mutations.slice(debut),
      essais: 0,
      comptes_maj: Array.isArray(lot.comptes_maj) ? lot.comptes_maj : null,
      invitations_maj: Array.isArray(lot.invitations_maj) ? lot.invitations_maj : null,
      peutEtreApplique: true,
    };
    lotEcrit = true;
    positionLot = debut;
  } catch {
    return;
  }
  if (occupe) return;
  occupe = true;
  const compte = { appliques: 0 };
  try {
    await appliquerMutations([], compte);
    if (!enSuspens.comptes_maj && !enSuspens.invitations_maj) await effacerLot();
  } catch {
    /* the next cycle goes on from where this stopped */
  } finally {
    occupe = false;
    if (compte.appliques > 0) for (const f of [...ecouteursApplication]) f();
  }
}

// A device's record may carry members this catalogue does not have (another version, a
// hand-made request). Stored as they are, they would make every later backup refused by the
// restore's whole-file check; only the table's fields with plain values are kept.
const DRAPEAUX = new Set<string>(['est_exemple', 'est_formation']);

/** The record reduced to its table's known fields and plain values. */
export function ficheConnue(table: string, record: Record<string, unknown>): Fiche {
  const module = definitionParTable(table);
  const connus = new Set<string>([
    ...CHAMPS_SYSTEME,
    ...(module?.champs.map((c) => c.cle) ?? []),
    ...(module?.champsCaches ?? []),
  ]);
  const fiche: Fiche = {};
  for (const [cle, valeur] of Object.entries(record)) {
    if (!connus.has(cle) || (valeur !== null && typeof valeur === 'object')) continue;
    if (DRAPEAUX.has(cle) && typeof valeur !== 'boolean') continue;
    fiche[cle] = valeur;
  }
  return fiche;
}

/** Applies one pulled change; false when the element is skipped. */
async function appliquerMutation(brut: unknown, dejaPeutEtre = false): Promise<boolean> {
  if (typeof brut !== 'object' || brut === null) return false;
  const m = brut as Record<string, unknown>;
  const utilisateur = typeof m.utilisateur === 'string' && m.utilisateur ? m.utilisateur : 'collab_wifi';
  const table = typeof m.table === 'string' ? m.table : '';
  // The host queues any table name; one the store does not have would fail the whole batch.
  if (!estTableFiches(table)) return false;
  if (m.type === 'upsert' && typeof m.record === 'object' && m.record !== null) {
    await enregistrerFiche(table, ficheConnue(table, m.record as Record<string, unknown>), utilisateur, false);
    return true;
  }
  if (m.type === 'delete' && (typeof m.id === 'string' || typeof m.id === 'number') && String(m.id)) {
    if (dejaPeutEtre && !(await lireFiche(table, String(m.id)))) return false;
    await supprimerFiches(table, [String(m.id)], utilisateur);
    return true;
  }
  return false;
}

/** Applies the suspended changes then `nouvelles`, in order; on a failure keeps the rest. */
async function appliquerMutations(nouvelles: unknown, compte: { appliques: number }, listes = false): Promise<void> {
  const arrivees = Array.isArray(nouvelles) ? nouvelles : [];
  enSuspens.mutations = [...enSuspens.mutations, ...arrivees];
  if (arrivees.length > 0 || listes) await ecrireLot();
  while (enSuspens.mutations.length > 0) {
    try {
      if (await appliquerMutation(enSuspens.mutations[0], enSuspens.peutEtreApplique)) compte.appliques++;
    } catch (e) {
      if (++enSuspens.essais < MAX_ESSAIS) throw e;
    }
    enSuspens.mutations = enSuspens.mutations.slice(1);
    enSuspens.essais = 0;
    enSuspens.peutEtreApplique = false;
    if (lotEcrit) await avancerLot();
  }
}

/**
 * One pull-and-apply cycle; does nothing while another runs. Resolves true when the cycle
 * ran to its end; a failure ends it silently (what was applied stays applied, what was not
 * is applied by the next cycle).
 */
export async function cycleTirageWifi(): Promise<boolean> {
  if (occupe) return false;
  occupe = true;
  const compte = { appliques: 0 };
  try {
    const debut = suiviComptes.debutTirage();
    const resultat = analyser(await invoquerNatif<string>('tirer_mutations_wifi'));
    // A newer copy of the host's lists replaces one a failed cycle left behind.
    if (Array.isArray(resultat.comptes_maj)) enSuspens.comptes_maj = resultat.comptes_maj;
    if (Array.isArray(resultat.invitations_maj)) enSuspens.invitations_maj = resultat.invitations_maj;
    const listes = Array.isArray(resultat.comptes_maj) || Array.isArray(resultat.invitations_maj);
    await appliquerMutations(resultat.mutations, compte, listes);

    const comptesMaj = enSuspens.comptes_maj;
    const aEcrire = suiviComptes.fusionner(debut, comptesMaj, await lireComptes());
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
    await effacerLot();

    const { wifi } = lireEtatEquipe();
    if (wifi.actif) {
      modifierEtatEquipe({
        wifi: {
          ...wifi,
          sessions: Array.isArray(resultat.sessions) ? (resultat.sessions as SessionWifi[]) : wifi.sessions,
          revision: typeof resultat.revision === 'number' ? resultat.revision : wifi.revision,
        },
      });
    }
    await publierSnapshotWifi();
    return true;
  } catch {
    return false;
  } finally {
    occupe = false;
    if (compte.appliques > 0) for (const f of [...ecouteursApplication]) f();
  }
}

/** On-demand cycle (settings saved, a record changed on the principal) while the host runs. */
export function demanderCycleWifi(): void {
  if (lireEtatEquipe().wifi.actif && pontNatifDisponible()) void cycleTirageWifi();
}

/** Starts the host when stopped, stops it when running. */
export async function basculerServeurWifi(): Promise<ResultatAction> {
  if (!pontNatifDisponible()) return { ok: false, message: MSG_SANS_NATIF };
  const precedent = lireEtatEquipe().wifi;
  try {
    if (precedent.actif) {
      await invoquerNatif('arreter_serveur_wifi');
      tablesDeLHote = null;
      modifierEtatEquipe({ wifi: { ...ETAT_WIFI_ARRETE, sessions: [] } });
      armerMinuterie();
      await ajouterJournal(utilisateurJournal(), 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
      return { ok: true, message: MSG_ARRETE };
    }
    const lecture = suiviComptes.lectureAvantPublication();
    const { texte, tables } = await construirePublicationWifi(null);
    tablesDeLHote = null;
    const wifi = etatWifiDepuis(
      analyser(await invoquerNatif<string>('demarrer_serveur_wifi', { port: PORT_WIFI_DEFAUT, snapshotJson: texte })),
    );
    tablesDeLHote = tables;
    suiviComptes.publie(lecture);
    const affichee = lireEtatEquipe().invitationAffichee;
    modifierEtatEquipe({
      wifi,
      invitationAffichee:
        affichee && wifi.url_base
          ? { ...affichee, lien_local: lienInvitation(wifi.url_base, affichee.code) }
          : affichee,
    });
    armerMinuterie();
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
export async function revoquerAppareilWifi(token: string, label: string): Promise<ResultatAction | null> {
  try {
    await invoquerNatif('revoquer_session_wifi', { token });
    await ajouterJournal(utilisateurJournal(), 'REVOCATION_APPAREIL_WIFI', label, String(token).slice(0, 10));
    const { wifi } = lireEtatEquipe();
    modifierEtatEquipe({ wifi: { ...wifi, sessions: wifi.sessions.filter((s) => s.token !== token) } });
    return { ok: true, message: `Appareil « ${label} » déconnecté et révoqué immédiatement.` };
  } catch {
    return null;
  }
}

/** Tests only: stops the timer and forgets the busy flag. */
export function arreterCoordinationWifi(): void {
  arreterMinuterie?.();
  arreterMinuterie = null;
  occupe = false;
  tablesDeLHote = null;
  enSuspens = { mutations: [], essais: 0, comptes_maj: null, invitations_maj: null, peutEtreApplique: false };
  lotEcrit = false;
  positionLot = 0;
}
