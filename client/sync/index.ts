// Public face of backup and synchronisation: screens import from here only.
export * from './sauvegarde';
export * from './paquet';
export * from './conflits';
export { CHAMPS_SYSTEME } from './validation';
export { lireFichierTexte, TAILLE_MAX_FICHIER, enMegaOctets, type SuiviEtape } from './format';
export * from './sauvegardeScellee';
export * from './sauvegardesAuto';
export * from './planSauvegardes';
