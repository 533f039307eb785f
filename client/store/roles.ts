// The four roles and their permissions. Any other role text (or none) is a reader.
import type { Droits, Role } from './types';

const TABLE_ROLES: Readonly<Record<Role, { libelle: string; droits: Droits }>> = {
  proprietaire: {
    libelle: 'Propriétaire',
    droits: {
      peutEcrire: true,
      peutSupprimer: true,
      peutGererEquipe: true,
      peutGererParametres: true,
      peutVoirAudit: true,
    },
  },
  gestionnaire: {
    libelle: 'Gestionnaire',
    droits: {
      peutEcrire: true,
      peutSupprimer: true,
      peutGererEquipe: false,
      peutGererParametres: false,
      peutVoirAudit: true,
    },
  },
  operateur: {
    libelle: 'Opérateur',
    droits: {
      peutEcrire: true,
      peutSupprimer: false,
      peutGererEquipe: false,
      peutGererParametres: false,
      peutVoirAudit: false,
    },
  },
  lecteur: {
    libelle: 'Lecteur',
    droits: {
      peutEcrire: false,
      peutSupprimer: false,
      peutGererEquipe: false,
      peutGererParametres: false,
      peutVoirAudit: false,
    },
  },
};

/** Roles offered for a collaborator, in the order of the role choice, with their description. */
export const DESCRIPTIONS_ROLES: Readonly<Record<'gestionnaire' | 'operateur' | 'lecteur', string>> = {
  gestionnaire: 'Gestionnaire (écriture + suppression + audit)',
  operateur: 'Opérateur (saisie, sans suppression)',
  lecteur: 'Lecteur (consultation seule)',
};

// Own keys only: "constructor" or "__proto__" must not find Object.prototype members.
function entree(role: unknown) {
  return typeof role === 'string' && Object.hasOwn(TABLE_ROLES, role) ? TABLE_ROLES[role as Role] : TABLE_ROLES.lecteur;
}

export function droitsDuRole(role: unknown): Droits {
  return { ...entree(role).droits };
}

export function libelleRole(role: unknown): string {
  return entree(role).libelle;
}
