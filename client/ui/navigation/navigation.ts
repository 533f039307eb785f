// The shell's navigation state and its transitions, as pure functions: opening screens and
// modules (permission check, unsaved-changes guard, back stack), the guard window's two
// answers, and the back rules. The shell component only stores the state and runs effects.
import type { Droits } from '../../store/types';
import type { Emplacement, IdEcran, SousVueModule } from '../contexte';
import { depilerEmplacement, empilerEmplacement } from './pile';
import { ecranAutorise } from './permissions';

export type DemandeNavigation =
  { type: 'ecran'; ecran: IdEcran; reset?: boolean } | { type: 'module'; moduleId: string };

export interface EtatNavigation {
  ecran: IdEcran;
  moduleId: string;
  pile: Emplacement[];
  sousVue: SousVueModule | string;
  modifie: boolean;
  /** Navigation held by the unsaved-changes window while it is open. */
  enAttente: DemandeNavigation | null;
  tiroirModules: boolean;
  tiroirPlus: boolean;
  /** Grows at every arrival on a screen (also on the same screen), so arrival effects rerun. */
  visite: number;
}

export const ETAT_INITIAL: EtatNavigation = {
  ecran: 'accueil',
  moduleId: 'module1',
  pile: [],
  sousVue: 'liste',
  modifie: false,
  enAttente: null,
  tiroirModules: false,
  tiroirPlus: false,
  visite: 0,
};

export function emplacementCourant(etat: EtatNavigation): Emplacement {
  return etat.ecran === 'module' ? { ecran: 'module', moduleId: etat.moduleId } : { ecran: etat.ecran };
}

const fermerTiroirs = (etat: EtatNavigation): EtatNavigation => ({ ...etat, tiroirModules: false, tiroirPlus: false });

/** Performs a navigation, without any check. */
function executer(etat: EtatNavigation, demande: DemandeNavigation): EtatNavigation {
  const courant = emplacementCourant(etat);
  let pile: Emplacement[];
  let cible: Emplacement;
  if (demande.type === 'module') {
    cible = { ecran: 'module', moduleId: demande.moduleId };
    pile = empilerEmplacement(etat.pile, courant, cible);
  } else {
    cible = { ecran: demande.ecran };
    pile = demande.reset || demande.ecran === 'accueil' ? [] : empilerEmplacement(etat.pile, courant, cible);
  }
  return {
    ...etat,
    ecran: cible.ecran,
    moduleId: cible.moduleId ?? etat.moduleId,
    pile,
    sousVue: 'liste',
    modifie: false,
    enAttente: null,
    tiroirModules: false,
    tiroirPlus: false,
    visite: etat.visite + 1,
  };
}

/**
 * A navigation asked by a menu, a button or a link. Refused (state unchanged) when the
 * account may not open the screen; held behind the guard window when a module form has
 * unsaved changes.
 */
export function naviguer(
  etat: EtatNavigation,
  demande: DemandeNavigation,
  droits: Droits,
  secondaire: boolean,
): EtatNavigation {
  if (demande.type === 'ecran' && !ecranAutorise(demande.ecran, droits, secondaire)) return etat;
  if (etat.ecran === 'module' && etat.modifie) return { ...fermerTiroirs(etat), enAttente: demande };
  return executer(etat, demande);
}

/** "Continuer la saisie": the window closes, nothing else changes. */
export function continuerSaisie(etat: EtatNavigation): EtatNavigation {
  return { ...etat, enAttente: null };
}

/** "Quitter sans enregistrer": clears the flag and performs the held navigation. */
export function quitterSansEnregistrer(etat: EtatNavigation): EtatNavigation {
  const demande = etat.enAttente;
  const libre = { ...etat, enAttente: null, modifie: false };
  return demande ? executer(libre, demande) : libre;
}

/** What the shell knows of the layers that a back closes before any screen change. */
export interface CouchesOuvertes {
  calendrier: boolean;
  sauvegarde: boolean;
  conflits: boolean;
}

export type EtapeRetour = 'calendrier' | 'garde' | 'sauvegarde' | 'conflits' | 'tiroirs' | 'module';

/** The first back rule that applies before the stack: "module" means ask the module screen. */
export function etapeRetour(etat: EtatNavigation, couches: CouchesOuvertes): EtapeRetour {
  if (couches.calendrier) return 'calendrier';
  if (etat.enAttente) return 'garde';
  if (couches.sauvegarde) return 'sauvegarde';
  if (couches.conflits) return 'conflits';
  if (etat.tiroirModules || etat.tiroirPlus) return 'tiroirs';
  return 'module';
}

/** The last back rule: pop the stack (never through the guard). */
export function depiler(etat: EtatNavigation): EtatNavigation {
  const { precedent, pile } = depilerEmplacement(etat.pile, emplacementCourant(etat));
  if (!precedent) return etat;
  return {
    ...etat,
    ecran: precedent.ecran,
    moduleId: precedent.moduleId ?? etat.moduleId,
    pile,
    sousVue: 'liste',
    modifie: false,
    visite: etat.visite + 1,
  };
}

export function basculerTiroir(etat: EtatNavigation, tiroir: 'modules' | 'plus'): EtatNavigation {
  return tiroir === 'modules'
    ? { ...etat, tiroirModules: !etat.tiroirModules, tiroirPlus: false }
    : { ...etat, tiroirPlus: !etat.tiroirPlus, tiroirModules: false };
}

export { fermerTiroirs };
