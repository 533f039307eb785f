// Automatic lock rules of the principal device: 15 minutes without pointer or key activity,
// or 15 minutes in the background. Pure decisions over millisecond times; the shell feeds
// them from the clock adapter.

export const DELAI_INACTIVITE_MS = 900_000;
export const INTERVALLE_CONTROLE_MS = 15_000;

export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';

export function inactiviteEcoulee(derniereActiviteMs: number, maintenantMs: number): boolean {
  return maintenantMs - derniereActiviteMs >= DELAI_INACTIVITE_MS;
}

/** On return to the foreground: lock when hidden at least 15 minutes. */
export function arrierePlanEcoule(masqueDepuisMs: number | null, maintenantMs: number): boolean {
  return masqueDepuisMs !== null && maintenantMs - masqueDepuisMs >= DELAI_INACTIVITE_MS;
}
