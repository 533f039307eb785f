// The backup's fixed figures and texts, shared by the manual backup and the sealed one.
export const ITERATIONS_SAUVEGARDE = 600000;
export const LONGUEUR_MIN_PHRASE = 6;

export const MSG_PHRASE_COURTE_FONCTION = 'La phrase de sauvegarde doit contenir au moins 6 caractères.';
export const MSG_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MSG_SAUVEGARDE_INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MSG_ECHEC_SAUVEGARDE = 'Échec de la sauvegarde.';

/** The progress line of the key derivation, with the file's own count: "600 000" by default. */
export function etapeDerivation(iterations: number): string {
  return `Dérivation de la clé (PBKDF2 ${String(iterations).replace(/\B(?=(\d{3})+$)/g, ' ')} itérations)…`;
}
