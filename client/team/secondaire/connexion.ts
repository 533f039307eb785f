// The two steps of the join screen, apart from drawing it: validating an invitation code and
// signing in (with the first-access replacement of the owner-given secrets). Only PBKDF2 hashes
// leave the device; each test that fails ends the step with its message and sends nothing.
import { genererSel, hacherSecret } from '../../store';
import { connecterCollaborateur, lireSel, rejoindreEquipe, texte, vrai, type Appel, type Corps } from './api';
import { jetonAppareil, memoriserJetonAppareil } from './jetonAppareil';

/** What the screen knows of the account from a join or salt answer. */
export interface CompteConnu {
  nom: string;
  sel: string | null;
  /** Assumed until an answer says otherwise. */
  aMotDePasse: boolean;
  premierAcces: boolean;
  /** The code validated in this visit ('' when none). */
  code: string;
}

export const INCONNU: CompteConnu = { nom: '', sel: null, aMotDePasse: true, premierAcces: false, code: '' };

const MSG_INJOIGNABLE_CODE = "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.";
const MSG_INJOIGNABLE_CONNEXION = "Erreur de communication avec l'appareil maître sur le Wi-Fi local.";

const corpsDe = (a: Appel): Corps | null => (a.etat === 'reponse' ? a.corps : null);

export type ResultatCode =
  { erreur: string } | { identifiant: string; connu: CompteConnu; information: string; erreur?: undefined };

export async function validerCode(saisi: string, libelle: string): Promise<ResultatCode> {
  const code = saisi.trim();
  if (!/^\d{6}$/.test(code))
    return { erreur: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire." };
  const a = await rejoindreEquipe(code, libelle);
  if (a.etat === 'injoignable') return { erreur: MSG_INJOIGNABLE_CODE };
  const c = corpsDe(a);
  if (!c || c.ok !== true || !texte(c.identifiant) || !texte(c.sel_hex)) {
    return { erreur: texte(c?.erreur) || "Code d'invitation refusé par l'appareil maître." };
  }
  const identifiant = texte(c.identifiant);
  const nom = texte(c.nom_complet) || identifiant;
  const connu: CompteConnu = {
    nom,
    sel: texte(c.sel_hex),
    aMotDePasse: vrai(c.a_mot_de_passe),
    premierAcces: vrai(c.premier_acces),
    code,
  };
  const information = connu.premierAcces
    ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${nom}. Saisissez vos identifiants.`;
  return { identifiant, connu, information };
}

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

export interface ReponseConnexion {
  token: string;
  compte: Corps;
  structure?: unknown;
}

export type ResultatConnexion =
  { erreur: string; connu: CompteConnu } | { reponse: ReponseConnexion; connu: CompteConnu; erreur?: undefined };

export interface SuiviConnexion {
  /** Called before each derivation: number done so far, total. */
  hachage?(fait: number, total: number): void;
  /** Called as soon as an answer carries a token (stored before anything else happens). */
  jeton?(token: string): void;
}

const SIX_CHIFFRES = /^\d{6}$/;

/** The local tests of the sign-in, in the written order; null when they all pass. */
export function verifierSaisie(s: SaisieConnexion, connu: CompteConnu): string | null {
  if (connu.aMotDePasse && !s.motDePasse) return 'Saisissez votre mot de passe.';
  if (!connu.premierAcces) return null;
  if (s.nouveauMotDePasse.length < 6)
    return 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.';
  if (s.confirmationMotDePasse !== s.nouveauMotDePasse)
    return 'La confirmation du nouveau mot de passe ne correspond pas.';
  if (connu.aMotDePasse && s.nouveauMotDePasse === s.motDePasse) {
    return 'Choisissez un mot de passe différent du mot de passe initial.';
  }
  if (!SIX_CHIFFRES.test(s.nouveauPin)) return 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.';
  if (s.confirmationPin !== s.nouveauPin) return 'La confirmation du nouveau PIN ne correspond pas.';
  if (s.nouveauPin === s.pin) return 'Choisissez un PIN personnel différent du PIN initial.';
  return null;
}

export async function connecter(
  s: SaisieConnexion,
  connuAvant: CompteConnu,
  libelle: string,
  suivi: SuiviConnexion = {},
): Promise<ResultatConnexion> {
  let connu = connuAvant;
  const identifiant = s.identifiant.trim().toLowerCase();
  if (!identifiant) return { erreur: 'Saisissez votre identifiant collaborateur.', connu };
  if (!SIX_CHIFFRES.test(s.pin)) return { erreur: 'Saisissez votre code PIN à 6 chiffres.', connu };
  try {
    if (!connu.sel) {
      const a = await lireSel(identifiant);
      if (a.etat === 'injoignable') return { erreur: MSG_INJOIGNABLE_CONNEXION, connu };
      const c = corpsDe(a);
      if (!c || c.ok !== true || !texte(c.sel_hex)) {
        return { erreur: texte(c?.erreur) || "Compte collaborateur introuvable sur l'appareil maître.", connu };
      }
      connu = {
        ...connu,
        sel: texte(c.sel_hex),
        aMotDePasse: vrai(c.a_mot_de_passe),
        premierAcces: vrai(c.premier_acces),
      };
      if (connu.premierAcces && (!s.nouveauMotDePasse || !s.nouveauPin)) {
        return {
          erreur:
            'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
          connu,
        };
      }
    }
    const faute = verifierSaisie(s, connu);
    if (faute) return { erreur: faute, connu };

    const sel = connu.sel!;
    const avecMdp = connu.aMotDePasse;
    const nouveauSel = connu.premierAcces ? genererSel(16) : '';
    const avecNouveauMdp = connu.premierAcces && s.nouveauMotDePasse.length >= 6;
    const total = 1 + (avecMdp ? 1 : 0) + (connu.premierAcces ? 1 : 0) + (avecNouveauMdp ? 1 : 0);
    let fait = 0;
    const hacher = async (secret: string, selHex: string) => {
      suivi.hachage?.(fait, total);
      const h = await hacherSecret(secret, selHex);
      fait++;
      return h;
    };
    const pinHash = await hacher(s.pin, sel);
    const mdpHash = avecMdp ? await hacher(s.motDePasse, sel) : '';
    const nouveauPinHash = connu.premierAcces ? await hacher(s.nouveauPin, nouveauSel) : '';
    const nouveauMdpHash = avecNouveauMdp ? await hacher(s.nouveauMotDePasse, nouveauSel) : '';
    suivi.hachage?.(total, total);

    const a = await connecterCollaborateur({
      identifiant,
      pin_hash_hex: pinHash,
      mot_de_passe_hash_hex: mdpHash,
      code_invite: connu.code,
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: nouveauPinHash,
      nouveau_mdp_hash_hex: nouveauMdpHash,
      device_label: libelle,
      jeton_appareil: jetonAppareil(identifiant),
    });
    if (a.etat === 'injoignable') return { erreur: MSG_INJOIGNABLE_CONNEXION, connu };
    const c = corpsDe(a);
    const token = texte(c?.token);
    if (c?.ok === true && token) {
      suivi.jeton?.(token);
      memoriserJetonAppareil(identifiant, c.jeton_appareil);
    }
    if (!c || c.ok !== true || !token || !c.compte || typeof c.compte !== 'object') {
      return { erreur: texte(c?.erreur) || "Connexion refusée par l'appareil maître.", connu };
    }
    return { reponse: { token, compte: c.compte as Corps, structure: c.structure }, connu };
  } catch {
    return { erreur: MSG_INJOIGNABLE_CONNEXION, connu };
  }
}
