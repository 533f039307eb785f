// Pure rules of signing in on the principal device: the unlock checks in their fixed order
// and the account situation at start. Hashing and storage are supplied by the caller.
import type { Compte } from './types';

export const MSG_IDENTIFIANT_VIDE = 'Sélectionnez ou saisissez votre identifiant.';
export const MSG_PIN_FORMAT = 'Saisissez votre code PIN personnel à 6 chiffres.';
export const MSG_IDENTIFIANT_INCONNU = 'Identifiant introuvable sur cet appareil.';
export const MSG_COMPTE_REVOQUE = 'Ce compte a été révoqué par le Propriétaire.';
export const MSG_PIN_INCORRECT = 'Code PIN incorrect. Veuillez réessayer.';
export const RAISON_VERROU_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';

export type ResultatDeverrouillage = { ok: true; compte: Compte } | { ok: false; message: string; viderPin: boolean };

export const estPinValide = (pin: string): boolean => /^[0-9]{6}$/.test(pin);

/**
 * Checks in order: identifiant typed, PIN format, account found (first match in lower case,
 * active or not), account active, PIN hash. `hacher` gives the hash of the PIN with a salt;
 * it is called only when every other check has passed. A hash that cannot be computed (a
 * damaged salt) counts as a wrong PIN.
 */
export async function verifierDeverrouillage(
  comptes: readonly Compte[],
  identifiantSaisi: string,
  pin: string,
  hacher: (pin: string, selHex: string) => Promise<string>,
): Promise<ResultatDeverrouillage> {
  const nom = String(identifiantSaisi ?? '')
    .trim()
    .toLowerCase();
  if (!nom) return { ok: false, message: MSG_IDENTIFIANT_VIDE, viderPin: false };
  if (!estPinValide(pin)) return { ok: false, message: MSG_PIN_FORMAT, viderPin: false };
  const compte = comptes.find((c) => String(c.identifiant ?? '').toLowerCase() === nom);
  if (!compte) return { ok: false, message: MSG_IDENTIFIANT_INCONNU, viderPin: false };
  if (compte.actif !== true) return { ok: false, message: MSG_COMPTE_REVOQUE, viderPin: false };
  let hash: string | null;
  try {
    hash = await hacher(pin, compte.sel_hex);
  } catch {
    hash = null;
  }
  if (hash === null || hash !== compte.pin_hash_hex) return { ok: false, message: MSG_PIN_INCORRECT, viderPin: true };
  return { ok: true, compte };
}

/** First active account, else first account, else null (initial choice of the lock screen). */
export function premierCompteActif(comptes: readonly Compte[]): Compte | null {
  return comptes.find((c) => c.actif === true) ?? comptes[0] ?? null;
}

export type SituationDemarrage =
  | { etat: 'installation' }
  | { etat: 'connecte'; compte: Compte }
  | { etat: 'verrouille'; compte: Compte; raison: string };

/** No account: owner set-up. Session key naming an active account: signed in. Otherwise
 *  locked, with the first account in store order as the current one. */
export function situationDemarrage(comptes: readonly Compte[], idSession: string | null): SituationDemarrage {
  const [premier] = comptes;
  if (premier === undefined) return { etat: 'installation' };
  const session = idSession ? comptes.find((c) => c.id === idSession && c.actif === true) : undefined;
  if (session) return { etat: 'connecte', compte: session };
  return { etat: 'verrouille', compte: premier, raison: RAISON_VERROU_DEMARRAGE };
}
