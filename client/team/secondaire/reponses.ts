// How a secondary device reads the host's answers: what an answer to a change means, and the
// account, settings and tables of a snapshot. An answer is adopted whole or not at all: a
// snapshot that cannot be read, or whose tables are not what a snapshot holds, yields null
// and changes nothing on the device.
import { TABLES_FICHES } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { estObjet } from '../../model/valeurs';
import { STRUCTURE_DEFAUT } from '../../store';
import type { Compte, Structure } from '../../store/types';
import { texte, type Appel, type Corps } from './api';
import type { Tables } from './fileHorsLigne';

export const MSG_RESEAU = 'Réseau Wi-Fi temporairement inaccessible.';
export const MSG_REVOQUE_SNAPSHOT = 'Session expirée ou révoquée par le Propriétaire.';
const MSG_REVOQUE_ENVOI = 'Session révoquée ou expirée.';
const MSG_DELAI = "L'appareil maître ne répond pas à temps : vos opérations restent en attente.";
const MSG_INTERROMPUE =
  "Réponse de l'appareil maître interrompue : rien n'a été appliqué, vos opérations restent en attente.";
export const MSG_ILLISIBLE =
  "Réponse illisible de l'appareil maître : rien n'a été appliqué, vos opérations restent en attente.";
const MSG_REFUSE = "Action refusée par l'appareil maître.";
const MSG_INDISPONIBLE = "L'appareil maître n'a pas pu enregistrer vos opérations : elles restent en attente.";

/** The banner's text while a replay waits for a host that cannot write (5xx). */
export const alerteIndisponible = (erreur: string) =>
  erreur ? `${erreur} Vos opérations restent en attente.` : MSG_INDISPONIBLE;

export type Issue =
  | { sorte: 'revoque'; message: string }
  | { sorte: 'horsLigne'; alerte: string }
  /** The host could not take the change now (5xx): it may take it later. `erreur` is its text. */
  | { sorte: 'indisponible'; erreur: string }
  | { sorte: 'conflit'; courant: Fiche | null; message: string }
  | { sorte: 'accepte'; record: Fiche | null }
  | { sorte: 'refuse'; message: string };

/** The banner's text for an exchange that got no usable answer. */
export function alerteInjoignable(a: Appel): string {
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
  if (a.statut >= 500) return { sorte: 'indisponible', erreur };
  return { sorte: 'refuse', message: erreur || MSG_REFUSE };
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
export function memeValeur<T>(avant: T, apres: T): T {
  return avant && apres && JSON.stringify(avant) === JSON.stringify(apres) ? avant : apres;
}

export const versionDe = (f: Fiche | undefined) =>
  typeof f?.version_enregistrement === 'number' && f.version_enregistrement >= 1 ? f.version_enregistrement : 1;
