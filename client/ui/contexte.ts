// What the application shell offers to every screen it shows. The shell (root of the user
// interface) provides it; screens read it with useContexteApplication().
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Compte, Droits, Structure } from '../store/types';

export type IdEcran =
  'accueil' | 'module' | 'parametres' | 'equipe' | 'journal' | 'formation' | 'aide' | 'apropos' | 'rapport';

export interface Emplacement {
  ecran: IdEcran;
  moduleId?: string;
}

/** Sub-view of the module screen, reported to the shell (bottom bar, back handling). */
export type SousVueModule = 'liste' | 'formulaire' | 'fiche' | 'apercu_pdf' | 'creation_rapide';

export interface ContexteApplication {
  /** The signed-in account (never null once a screen of the shell is shown). */
  compte: Compte;
  droits: Droits;
  /** True in a browser working against the LAN host, false on the principal. */
  secondaire: boolean;
  /** Secondary device: whether the last exchange with the LAN host went through. */
  enLigneWifi?: boolean;
  /** Training mode: screens show and save only training records. */
  formation: boolean;
  definirFormation(actif: boolean): void;
  structure: Structure;
  /** Replaces the settings in memory (every screen and document uses them at once); storing
   *  them is the caller's part. */
  definirStructure(structure: Structure): void;
  /** Phone-class display (width ≤ 639 px, or coarse pointer sideways). */
  telephone: boolean;
  ouvrirEcran(ecran: IdEcran, reset?: boolean): void;
  ouvrirModule(moduleId: string): void;
  /** The back action ("korval-back"). */
  retour(): void;
  /** The module screen reports its sub-view and its form's unsaved-changes flag. */
  signalerSousVue(sousVue: SousVueModule): void;
  signalerModifie(modifie: boolean): void;
  /** Recount the dashboard figures (after saves, deletions, example loads). */
  rafraichirCompteurs(): void;
}

export const ContexteApp = createContext<ContexteApplication | null>(null);

export function useContexteApplication(): ContexteApplication {
  const ctx = useContext(ContexteApp);
  if (!ctx) throw new Error('Écran affiché hors du cadre de l’application');
  return ctx;
}
