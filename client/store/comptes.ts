// Accounts of the principal device: hashing of PINs and passwords, the owner set-up, unlocking
// and the session key. The session key lives in session storage: a reload keeps it, a new
// start of the application does not.
import { instantIso } from '../model/dates';
import { octetsAleatoires, pbkdf2Sha256Hex, uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { stockageSession } from '../platform/stockage';
import { ouvrirBase } from './base';
import { CLE_INVITATIONS } from './equipe';
import { estPinValide, verifierDeverrouillage, type ResultatDeverrouillage } from './deverrouillage';
import { ajouterJournal } from './journal';
import { CLE_STRUCTURE } from './parametres';
import { dansTransaction } from './transaction';
import type { Compte, Structure } from './types';

export const CLE_SESSION = 'korval-session-uid';
export const ITERATIONS_PBKDF2 = 600000;

/** `octets` random bytes as lower-case hex (32 characters for the default 16). */
export function genererSel(octets = 16): string {
  return Array.from(octetsAleatoires(octets), (o) => o.toString(16).padStart(2, '0')).join('');
}

/** PBKDF2-HMAC-SHA-256 of the UTF-8 secret with the salt, 64 lower-case hex characters. */
export function hacherSecret(secret: string, selHex: string, iterations = ITERATIONS_PBKDF2): Promise<string> {
  return pbkdf2Sha256Hex(secret, selHex, iterations);
}

/** Every account, in store (primary-key) order. */
export async function lireComptes(): Promise<Compte[]> {
  const db = await ouvrirBase();
  return (await db.getAll('comptes')) as Compte[];
}

export async function ecrireCompte(c: Compte): Promise<void> {
  const db = await ouvrirBase();
  await db.put('comptes', c);
}

/**
 * Creates the owner account, stores the settings, journals INITIALISATION and signs the owner
 * in. Rejects when an account already exists: a second submit of the set-up screen must not
 * make a second owner.
 */
export async function creerProprietaire(identifiant: string, pin: string, structure: Structure): Promise<Compte> {
  const nom = String(identifiant).trim();
  if (!nom) throw new Error("L'identifiant Propriétaire est obligatoire.");
  if (!estPinValide(pin)) throw new Error('Le code PIN doit comporter exactement 6 chiffres.');
  const sel = genererSel(16);
  const pinHash = await hacherSecret(pin, sel);
  const compte: Compte = {
    id: uuid(),
    identifiant: nom,
    nom_affiche: nom,
    nom_complet: String(structure.signataireNom ?? '').trim() || nom,
    role: 'proprietaire',
    sel_hex: sel,
    pin_hash_hex: pinHash,
    actif: true,
    cree_le: instantIso(maintenant()),
  };
  await dansTransaction(['comptes', 'parametres'], async (tx) => {
    if ((await tx.objectStore('comptes').count()) > 0)
      throw new Error('Un compte Propriétaire existe déjà sur cet appareil.');
    await tx.objectStore('comptes').add(compte);
    await tx.objectStore('parametres').put({ cle: CLE_STRUCTURE, valeur: structure });
  });
  await ajouterJournal(nom, 'INITIALISATION', 'appareil_maitre', structure.nomOrganisme);
  stockageSession.ecrire(CLE_SESSION, compte.id);
  return compte;
}

/**
 * Adds a collaborator's account and writes the team's invitation list in the same
 * transaction: a failure leaves neither. `refus` sees the accounts as they are inside the
 * write (a second submit during the hashing must not make two) and answers a message to
 * refuse with, or null; the refusal is returned and nothing is written.
 */
export async function ajouterCompteAvecInvitations(
  compte: Compte,
  invitations: readonly unknown[],
  refus: (existants: readonly Compte[]) => string | null,
): Promise<string | null> {
  return dansTransaction(['comptes', 'meta'], async (tx) => {
    const message = refus((await tx.objectStore('comptes').getAll()) as Compte[]);
    if (message !== null) return message;
    await tx.objectStore('comptes').add(compte);
    await tx.objectStore('meta').put({ cle: CLE_INVITATIONS, valeur: invitations });
    return null;
  });
}

/** The unlock checks; on success the account id is stored under the session key. */
export async function deverrouiller(identifiantSaisi: string, pin: string): Promise<ResultatDeverrouillage> {
  const resultat = await verifierDeverrouillage(await lireComptes(), identifiantSaisi, pin, (p, sel) =>
    hacherSecret(p, sel),
  );
  if (resultat.ok) stockageSession.ecrire(CLE_SESSION, resultat.compte.id);
  return resultat;
}

/** The account named by the session key when it exists and is active, else null. */
export async function compteDeSession(): Promise<Compte | null> {
  const id = stockageSession.lire(CLE_SESSION);
  if (!id) return null;
  const compte = (await lireComptes()).find((c) => c.id === id);
  return compte && compte.actif === true ? compte : null;
}

/** Removes the session key (lock). */
export function oublierSession(): void {
  stockageSession.supprimer(CLE_SESSION);
}

/** Session id as stored, for the start-of-application rule. */
export function lireIdSession(): string | null {
  return stockageSession.lire(CLE_SESSION);
}
