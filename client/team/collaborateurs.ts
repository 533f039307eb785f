// The owner's team actions: creating a collaborator with a first invitation, inviting again,
// checking a code by hand, deactivating and reactivating. Each answers one message for the
// team screen's banner. An account is written only with both hashes, and together with its
// first invitation in one transaction: a failure leaves neither.
import { IDENTITE } from '../model/catalogue';
import { instantIso } from '../model/dates';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { originePage } from '../platform/page';
import {
  ajouterCompteAvecInvitations,
  ajouterJournal,
  genererSel,
  hacherSecret,
  lireComptes,
  ecrireCompte,
  type Compte,
} from '../store';
import { lireEtatEquipe, modifierEtatEquipe, utilisateurJournal } from './etatEquipe';
import {
  ajouterInvitation,
  creerInvitation,
  lienOuvrable,
  messageInvitation,
  persisterInvitations,
  validerInvitation,
  type Invitation,
} from './invitations';
import { coordinateurWifi, type ResultatAction } from './serveurWifi';

export const MSG_SAISIE_INCOMPLETE =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MSG_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';
export const MSG_CODE_FORMAT = "Saisissez le code d'invitation à 6 chiffres.";
export const MSG_CODE_INCONNU = "Aucun code d'invitation correspondant trouvé sur cet appareil maître.";

export type RoleCollaborateur = 'gestionnaire' | 'operateur' | 'lecteur';

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: string;
  telephone: string;
}

/**
 * Identifier as stored and compared: trimmed, composed (NFC), lower case. Composition first,
 * so that "é" typed as e + combining accent is the same identifier as the single letter.
 */
export function normaliserIdentifiant(identifiant: string): string {
  return String(identifiant ?? '')
    .trim()
    .normalize('NFC')
    .toLowerCase();
}

/** The PIN field's rule as it is typed: digits only, at most 6. */
export function filtrerPin(saisie: string): string {
  return String(saisie ?? '')
    .replace(/\D/g, '')
    .slice(0, 6);
}

/** Steps 1-2 of the creation: the message that stops it, or null. */
export function verifierSaisieCollaborateur(s: SaisieCollaborateur, comptes: readonly Compte[]): string | null {
  if (!s.nomComplet.trim() || !s.identifiant.trim() || s.motDePasse.length < 6 || !/^\d{6}$/.test(s.pin)) {
    return MSG_SAISIE_INCOMPLETE;
  }
  const id = normaliserIdentifiant(s.identifiant);
  if (comptes.some((c) => normaliserIdentifiant(c.identifiant) === id)) return MSG_IDENTIFIANT_EXISTANT;
  return null;
}

/** The LAN host's base URL while it runs and has one, otherwise the page's own origin. */
export function urlBaseInvitation(): string {
  const { wifi } = lireEtatEquipe();
  return wifi.actif && wifi.url_base ? wifi.url_base : originePage();
}

/**
 * The WhatsApp text of an invitation, with the signed-in owner's name and the link on the LAN
 * host's address; null while sharing is off, when the link would open nothing.
 */
export function messageDeLInvitation(invitation: Invitation, nomWifi: string): string | null {
  const { compteConnecte: proprietaire, wifi } = lireEtatEquipe();
  const lien = lienOuvrable(invitation.code, wifi);
  if (!lien) return null;
  return messageInvitation(
    IDENTITE.nom,
    { ...invitation, lien_local: lien },
    nomWifi,
    proprietaire?.nom_complet || proprietaire?.identifiant || '',
  );
}

/** With the host running: publish, then one cycle, so that a host that ignored the
 *  publication (it held unpulled changes) gets the principal's merged view at once. */
async function publierSiActif(cycle: boolean): Promise<void> {
  if (!lireEtatEquipe().wifi.actif) return;
  try {
    await coordinateurWifi().publierSnapshot();
  } catch {
    /* the periodic cycle publishes again */
  }
  if (cycle) await coordinateurWifi().cycleTirage();
}

const ROLES: readonly RoleCollaborateur[] = ['gestionnaire', 'operateur', 'lecteur'];

/**
 * Creates the account and its first invitation. `etape` receives a progress text while the
 * two PBKDF2 runs take place. Resolves with the banner's message; `ok` false leaves the form.
 */
export async function creerCollaborateur(
  saisie: SaisieCollaborateur,
  etape: (texte: string) => void = () => {},
): Promise<ResultatAction & { invitation?: Invitation }> {
  try {
    const refus = verifierSaisieCollaborateur(saisie, await lireComptes());
    if (refus) return { ok: false, message: refus };
    const identifiant = normaliserIdentifiant(saisie.identifiant);
    const role: RoleCollaborateur = ROLES.includes(saisie.role as RoleCollaborateur)
      ? (saisie.role as RoleCollaborateur)
      : 'operateur';
    const sel = genererSel(16);
    etape('Sécurisation du PIN (1/2)…');
    const pinHash = await hacherSecret(saisie.pin, sel);
    etape('Sécurisation du mot de passe (2/2)…');
    const mdpHash = await hacherSecret(saisie.motDePasse, sel);
    const telephone = saisie.telephone.trim();
    const compte: Compte = {
      id: uuid(),
      identifiant,
      nom_affiche: identifiant,
      nom_complet: saisie.nomComplet.trim(),
      role,
      sel_hex: sel,
      pin_hash_hex: pinHash,
      mot_de_passe_hash_hex: mdpHash,
      actif: true,
      premier_acces: true,
      telephone_whatsapp: telephone,
      cree_le: instantIso(maintenant()),
    };
    const invitation = creerInvitation(compte.id, identifiant, compte.nom_complet, telephone, urlBaseInvitation());

    const doublon = await ajouterCompteAvecInvitations(
      compte,
      ajouterInvitation(lireEtatEquipe().invitations, invitation),
      // Checked again inside the write: a second submit during the hashing must not make two.
      (existants) =>
        existants.some((c) => normaliserIdentifiant(c.identifiant) === identifiant) ? MSG_IDENTIFIANT_EXISTANT : null,
    );
    if (doublon) return { ok: false, message: doublon };
    modifierEtatEquipe({
      invitations: ajouterInvitation(lireEtatEquipe().invitations, invitation),
      invitationAffichee: invitation,
      versionComptes: lireEtatEquipe().versionComptes + 1,
    });
    await persisterInvitations(() => lireEtatEquipe().invitations);
    await ajouterJournal(utilisateurJournal(), 'AJOUT_COLLABORATEUR', identifiant, role);
    await publierSiActif(true);
    return {
      ok: true,
      invitation,
      message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`,
    };
  } catch (e) {
    return {
      ok: false,
      message: `Création du collaborateur impossible : ${e instanceof Error ? e.message : String(e)}`,
    };
  }
}

/** "Inviter (15 min)": a new invitation for an existing active collaborator. */
export async function inviterCollaborateur(compte: Compte): Promise<ResultatAction> {
  try {
    const invitation = creerInvitation(
      compte.id,
      compte.identifiant,
      compte.nom_complet,
      String(compte.telephone_whatsapp ?? '').trim(),
      urlBaseInvitation(),
    );
    modifierEtatEquipe({
      invitations: ajouterInvitation(lireEtatEquipe().invitations, invitation),
      invitationAffichee: invitation,
    });
    await persisterInvitations(() => lireEtatEquipe().invitations);
    await publierSiActif(true);
    return {
      ok: true,
      message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.`,
    };
  } catch (e) {
    return { ok: false, message: `Invitation impossible : ${e instanceof Error ? e.message : String(e)}` };
  }
}

/** The owner's check of a code: the newest matching invitation, then every one with the code
 *  is marked consumed. */
export async function verifierCodeInvitation(saisie: string): Promise<ResultatAction> {
  const code = String(saisie ?? '').trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, message: MSG_CODE_FORMAT };
  const invitation = lireEtatEquipe().invitations.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: MSG_CODE_INCONNU };
  const verdict = validerInvitation(invitation, code);
  if (!verdict.valide) return { ok: false, message: verdict.raison };
  try {
    modifierEtatEquipe({
      invitations: lireEtatEquipe().invitations.map((i) => (i.code === code ? { ...i, statut: 'consommee' } : i)),
    });
    await persisterInvitations(() => lireEtatEquipe().invitations);
    await ajouterJournal(invitation.identifiant, 'INVITATION_VALIDEE', code, '15min_ok');
  } catch (e) {
    return { ok: false, message: `Validation impossible : ${e instanceof Error ? e.message : String(e)}` };
  }
  return {
    ok: true,
    message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
  };
}

/** "Révoquer" / "Réactiver": inverts the stored account's actif; never for an owner. */
export async function basculerActifCollaborateur(id: string): Promise<ResultatAction | null> {
  try {
    const compte = (await lireComptes()).find((c) => c.id === id);
    if (!compte || compte.role === 'proprietaire') return null;
    const actif = compte.actif !== true;
    await ecrireCompte({ ...compte, actif });
    coordinateurWifi().suiviComptes.changementLocal(compte.id, ['actif']);
    await ajouterJournal(
      utilisateurJournal(),
      actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB',
      compte.identifiant,
      compte.role,
    );
    modifierEtatEquipe({ versionComptes: lireEtatEquipe().versionComptes + 1 });
    await publierSiActif(true);
    return {
      ok: true,
      message: actif
        ? `Compte ${compte.identifiant} réactivé.`
        : `Accès de ${compte.identifiant} révoqué immédiatement.`,
    };
  } catch (e) {
    return { ok: false, message: `Modification du compte impossible : ${e instanceof Error ? e.message : String(e)}` };
  }
}
