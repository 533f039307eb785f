// Collaborator invitations: the 6-digit code, the record, its checks, the WhatsApp message
// and the stored list (key "invitations_equipe" of table meta, newest first, at most 30).
// The list is one array written back whole; only the principal adds to it.
import { instantIso } from '../model/dates';
import { octetsAleatoires } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { CLE_INVITATIONS, ecrireListeInvitations, lireListeInvitations } from '../store';

export const DUREE_INVITATION_MS = 900000;
export const MAX_INVITATIONS = 30;
export { CLE_INVITATIONS };

export type StatutInvitation = 'active' | 'reservee' | 'consommee' | 'expiree' | 'annulee';

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation | string;
}

export type ValidationInvitation = { valide: true } | { valide: false; raison: string };

export const RAISON_ANNULEE = 'Cette invitation a été annulée.';
export const RAISON_CONSOMMEE = 'Cette invitation a déjà été utilisée.';
export const RAISON_EXPIREE = 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.';
export const RAISON_CODE = "Code d'invitation incorrect.";

/** One draw of the cryptographic generator, modulo 1 000 000, left-padded to 6 digits. */
export function genererCodeInvitation(): string {
  const o = octetsAleatoires(4);
  const n = new DataView(o.buffer, o.byteOffset, 4).getUint32(0);
  return String(n % 1000000).padStart(6, '0');
}

/** "{base}/rejoindre-equipe?invite={code}", every trailing "/" of the base removed. */
export function lienInvitation(base: string, code: string): string {
  return `${String(base).replace(/\/+$/, '')}/rejoindre-equipe?invite=${code}`;
}

/**
 * What the invitation shows while no phone could open its link: the page's own address
 * (korval://app in the desktop window, or a loopback address) reaches no other device.
 */
export const MSG_LIEN_SANS_PARTAGE =
  "Activez le partage Wi-Fi local pour obtenir un lien d'invitation que les téléphones peuvent ouvrir : le lien, le QR Code et l'envoi WhatsApp apparaîtront ici. Le code d'invitation reste valable 15 minutes.";

/**
 * The link of an invitation a phone on the clinic Wi-Fi can open: built on the LAN host's
 * address, and only while sharing runs. Null otherwise, so that no dead link leaves the
 * application, and an invitation made before sharing started gets a working one once it runs.
 */
export function lienOuvrable(code: string, wifi: { actif: boolean; url_base: string }): string | null {
  return wifi.actif && /^https?:\/\//.test(wifi.url_base) ? lienInvitation(wifi.url_base, code) : null;
}

export function creerInvitation(
  collaborateur_id: string,
  identifiant: string,
  nom_complet: string,
  telephone_whatsapp: string,
  base: string,
  instant: Date = maintenant(),
  code: string = genererCodeInvitation(),
): Invitation {
  const expire = new Date(instant.getTime() + DUREE_INVITATION_MS);
  return {
    code,
    collaborateur_id,
    identifiant,
    nom_complet,
    telephone_whatsapp,
    lien_local: lienInvitation(base, code),
    cree_le: instantIso(instant),
    expire_le: instantIso(expire),
    expire_le_ms: expire.getTime(),
    statut: 'active',
  };
}

/** The owner's checks, in the written order; the exact expiry millisecond still passes. */
export function validerInvitation(
  invitation: Invitation,
  codeSaisi: string,
  instant: Date = maintenant(),
): ValidationInvitation {
  if (invitation.statut === 'annulee') return { valide: false, raison: RAISON_ANNULEE };
  if (invitation.statut === 'consommee') return { valide: false, raison: RAISON_CONSOMMEE };
  if (instant.getTime() > Date.parse(invitation.expire_le)) return { valide: false, raison: RAISON_EXPIREE };
  if (invitation.code !== String(codeSaisi).trim()) return { valide: false, raison: RAISON_CODE };
  return { valide: true };
}

/** The list with the invitation first, cut to MAX_INVITATIONS. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, MAX_INVITATIONS);
}

/** HH:MM of an instant in local time, French locale. */
export function heureLocale(iso: string): string {
  return new Date(iso).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' });
}

/** The WhatsApp invitation text (asterisks are WhatsApp's bold markers). */
export function messageInvitation(
  nomApplication: string,
  invitation: Invitation,
  nomWifi: string,
  nomProprietaire: string,
): string {
  const wifi = String(nomWifi ?? '').trim();
  return [
    "*KORVAL | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    // Without a name the sentence names the network generically: "au réseau", not "à le réseau".
    `Connectez votre appareil ${wifi ? `à ${wifi}` : "au réseau Wi-Fi de l'équipe"}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureLocale(invitation.expire_le)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}

function estInvitation(v: unknown): v is Invitation {
  return typeof v === 'object' && v !== null && typeof (v as Invitation).code === 'string';
}

/** The stored list, or null when nothing is stored under the key. */
export async function lireInvitationsStockees(): Promise<Invitation[] | null> {
  const liste = await lireListeInvitations();
  return liste ? liste.filter(estInvitation) : null;
}

export async function ecrireInvitations(liste: readonly Invitation[]): Promise<void> {
  await ecrireListeInvitations(liste);
}

/**
 * Writes the list as it is in memory when the write is issued. Writes are issued in order,
 * so whoever changed the list last also writes last, whatever the interleaving of awaits.
 */
export async function persisterInvitations(memoire: () => readonly Invitation[]): Promise<void> {
  await ecrireListeInvitations(memoire());
}
