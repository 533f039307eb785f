// Which screens an account may open. Refusals are silent: the entries are hidden anyway,
// this stops any other path (links, stale buttons) from reaching them.
import type { Droits } from '../../store/types';
import type { IdEcran } from '../contexte';

const DROIT_REQUIS: Partial<Record<IdEcran, keyof Droits>> = {
  equipe: 'peutGererEquipe',
  journal: 'peutVoirAudit',
  parametres: 'peutGererParametres',
  // The owner and the manager: the roles that see the whole clinic's activity and its audit.
  rapport: 'peutVoirAudit',
};

export function ecranAutorise(ecran: IdEcran, droits: Droits, secondaire: boolean): boolean {
  const droit = DROIT_REQUIS[ecran];
  if (!droit) return true;
  return !secondaire && droits[droit];
}
