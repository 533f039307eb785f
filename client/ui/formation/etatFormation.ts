// The training screen's state as one pure reducer: the learner's results and training-record
// counts as read, the evaluation open with its answers, the marking in flight, the message
// and the certificate or diploma window. Marking only ever raises what the screen shows.
import type { TitreFormation } from '../../documents/certificat';
import type { ResultatConnu, ResultatFormation } from '../../training';

export interface EtatFormation {
  resultats: ReadonlyMap<string, ResultatConnu>;
  fichesFormation: Readonly<Record<string, number>>;
  message: string;
  /** The module id of the open evaluation. */
  evaluation: string | null;
  reponses: Readonly<Record<string, number>>;
  enCours: boolean;
  titre: TitreFormation | null;
}

export type ActionFormation =
  | { type: 'lu'; resultats: ReadonlyMap<string, ResultatConnu> }
  | { type: 'comptes'; fiches: Record<string, number> }
  | { type: 'message'; texte: string }
  | { type: 'evaluer'; module: string }
  | { type: 'fermer' }
  | { type: 'repondre'; question: string; reponse: number }
  | { type: 'correction' }
  | { type: 'refus'; message: string }
  | { type: 'note'; ligne: ResultatFormation; message: string }
  | { type: 'titre'; titre: TitreFormation | null };

export const ETAT_FORMATION_INITIAL: EtatFormation = {
  resultats: new Map(),
  fichesFormation: {},
  message: '',
  evaluation: null,
  reponses: {},
  enCours: false,
  titre: null,
};

export function reduireFormation(etat: EtatFormation, action: ActionFormation): EtatFormation {
  switch (action.type) {
    case 'lu':
      return { ...etat, resultats: action.resultats };
    case 'comptes':
      return { ...etat, fichesFormation: action.fiches };
    case 'message':
      return { ...etat, message: action.texte };
    case 'evaluer':
      return { ...etat, evaluation: action.module, reponses: {}, message: '' };
    case 'fermer':
      return { ...etat, evaluation: null, reponses: {} };
    case 'repondre':
      return { ...etat, reponses: { ...etat.reponses, [action.question]: action.reponse } };
    case 'correction':
      return { ...etat, enCours: true };
    case 'refus':
      return { ...etat, enCours: false, message: action.message };
    case 'note': {
      const { module_id, note, date_reussite, date_delivrance, reference } = action.ligne;
      const resultats = new Map(etat.resultats).set(module_id, { note, date_reussite, date_delivrance, reference });
      return { ...etat, resultats, message: action.message, evaluation: null, reponses: {}, enCours: false };
    }
    case 'titre':
      return action.titre ? { ...etat, titre: action.titre, message: '' } : { ...etat, titre: null };
  }
}
