// When an automatic backup is due, which of the written files are kept, and when the owner is
// warned: pure functions over plain state and an instant, so that a table of cases checks
// them with a moved clock. Days and weeks are the device's local calendar days.

/** Use with unsaved changes after which a backup is made. */
export const USAGE_AVANT_SAUVEGARDE_MS = 2 * 60 * 60 * 1000;
/** Past this age of the last checked backup, owner and managers are warned. */
export const ALERTE_APRES_MS = 48 * 60 * 60 * 1000;
export const JOURS_GARDES = 7;
export const SEMAINES_GARDEES = 4;

export interface Tentative {
  ms: number;
  ok: boolean;
  message: string;
}

/** The schedule's state, kept in the store between runs. */
export interface EtatSauvegardes {
  /** Last change of a module table seen (ms), or null. */
  derniereModification: number | null;
  /** Use (ms the application was open) since the first change not yet in a backup. */
  usageAvecModifications: number;
  /** Last backup that was read back and checked (ms), or null. */
  derniereVerifiee: number | null;
  derniereTentative: Tentative | null;
  /** Local day ("AAAA-MM-JJ") of the last start, to find the first start of a day. */
  dernierJourDemarrage: string | null;
  /** Names of the automatic files this installation wrote: only these are ever deleted. */
  fichiersEcrits: string[];
  /** Those of them that were read back and decrypted after writing. */
  fichiersVerifies: string[];
  /** Root of the removable drive chosen as second place, or null. */
  secondLieu: string | null;
}

export const ETAT_INITIAL: EtatSauvegardes = {
  derniereModification: null,
  usageAvecModifications: 0,
  derniereVerifiee: null,
  derniereTentative: null,
  dernierJourDemarrage: null,
  fichiersEcrits: [],
  fichiersVerifies: [],
  secondLieu: null,
};

const deux = (n: number) => String(n).padStart(2, '0');
export const jourLocal = (ms: number): string => {
  const d = new Date(ms);
  return `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())}`;
};
/** Midnight (local) of the day of `ms`, in ms. */
const minuit = (ms: number): number => {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};

/** Midnight (local) of the Monday of the week of `ms`. */
const lundi = (ms: number): number => {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() - ((d.getDay() + 6) % 7)).getTime();
};

/** True when changes were made after the last checked backup. */
export const modificationsEnAttente = (e: EtatSauvegardes): boolean =>
  e.derniereModification !== null && (e.derniereVerifiee === null || e.derniereModification > e.derniereVerifiee);

/**
 * At start: the new state (today's day noted) and whether a backup is due, which it is on the
 * first start of a day when an earlier day had changes that no backup holds.
 */
export function auDemarrage(e: EtatSauvegardes, maintenant: number): { etat: EtatSauvegardes; due: boolean } {
  const jour = jourLocal(maintenant);
  const premierDuJour = e.dernierJourDemarrage !== jour;
  const due =
    premierDuJour &&
    modificationsEnAttente(e) &&
    e.derniereModification !== null &&
    jourLocal(e.derniereModification) < jour;
  return { etat: { ...e, dernierJourDemarrage: jour }, due };
}

/** After `ecoule` ms of use: use counts only while changes wait; due after two hours of it. */
export function apresUsage(e: EtatSauvegardes, ecoule: number): { etat: EtatSauvegardes; due: boolean } {
  if (!modificationsEnAttente(e)) return { etat: { ...e, usageAvecModifications: 0 }, due: false };
  const usage = e.usageAvecModifications + Math.max(0, ecoule);
  return { etat: { ...e, usageAvecModifications: usage }, due: usage >= USAGE_AVANT_SAUVEGARDE_MS };
}

/** After an attempt: a checked backup resets the use count; a failure keeps it (retried). */
export function apresTentative(e: EtatSauvegardes, t: Tentative): EtatSauvegardes {
  return t.ok
    ? { ...e, derniereTentative: t, derniereVerifiee: t.ms, usageAvecModifications: 0 }
    : { ...e, derniereTentative: t };
}

/** Time of the next automatic backup as far as it can be told: null when no change waits. */
export function prochaineSauvegarde(e: EtatSauvegardes, maintenant: number): number | null {
  if (!modificationsEnAttente(e)) return null;
  return maintenant + Math.max(0, USAGE_AVANT_SAUVEGARDE_MS - e.usageAvecModifications);
}

/** The warning owner and managers see, or null: last checked backup past 48 h, or last
 *  attempt failed. */
export function alerteSauvegarde(e: EtatSauvegardes, maintenant: number): string | null {
  if (e.derniereTentative && !e.derniereTentative.ok)
    return `La dernière sauvegarde automatique a échoué : ${e.derniereTentative.message}`;
  if (e.derniereVerifiee === null)
    return e.derniereModification === null ? null : 'Aucune sauvegarde vérifiée de vos données.';
  if (maintenant - e.derniereVerifiee > ALERTE_APRES_MS)
    return `Dernière sauvegarde vérifiée il y a ${Math.floor((maintenant - e.derniereVerifiee) / 3_600_000)} h.`;
  return null;
}

export interface FichierAuto {
  nom: string;
  ms: number;
}

/**
 * The files to delete in one place: of the files given (this installation's automatic files
 * only), the newest of each of the last 7 days that have one is kept, then, among older files,
 * the newest of each of the 4 latest calendar weeks that have one; every other one goes.
 */
export function fichiersASupprimer(fichiers: readonly FichierAuto[]): string[] {
  const tries = [...fichiers].sort((a, b) => b.ms - a.ms || (a.nom < b.nom ? 1 : -1));
  const gardes = new Set<string>();
  const jours: number[] = [];
  for (const f of tries) {
    const j = minuit(f.ms);
    if (jours.includes(j)) continue;
    if (jours.length === JOURS_GARDES) break;
    jours.push(j);
    gardes.add(f.nom);
  }
  const plusAncien = jours.at(-1);
  if (jours.length === JOURS_GARDES && plusAncien !== undefined) {
    // Calendar weeks (Monday to Sunday), not weeks counted back from a moving day: a sliding
    // window would lose, day after day, the file it kept for a week.
    const semaines: number[] = [];
    for (const f of tries) {
      if (f.ms >= plusAncien) continue;
      const s = lundi(f.ms);
      if (semaines.includes(s)) continue;
      if (semaines.length === SEMAINES_GARDEES) break;
      semaines.push(s);
      gardes.add(f.nom);
    }
  }
  return tries.filter((f) => !gardes.has(f.nom)).map((f) => f.nom);
}

/** "snt-auto-{ms}-{cle_id}.korval.json": the only names automatic backups are written under. */
export const MOTIF_NOM_AUTO = /^snt-auto-(\d{13})-([0-9a-f]{8})\.korval\.json$/;
export const nomFichierAuto = (ms: number, cleId: string): string => `snt-auto-${ms}-${cleId}.korval.json`;
