// The collaborator form's state as one pure reducer: the values typed (the PIN kept to six
// digits), the progress text while the account is being made (no second submit meanwhile),
// and what a creation empties. A refusal keeps every value, so the owner corrects one field.
import { filtrerPin, type SaisieCollaborateur } from '../../team/collaborateurs';

export interface EtatCollaborateur {
  saisie: SaisieCollaborateur;
  /** The progress text; empty when no creation runs. */
  etape: string;
}

export type ActionCollaborateur =
  | { type: 'champ'; champ: keyof SaisieCollaborateur; valeur: string }
  | { type: 'etape'; texte: string }
  | { type: 'fin'; ok: boolean };

export function etatCollaborateurInitial(indicatif: string): EtatCollaborateur {
  return {
    saisie: { nomComplet: '', identifiant: '', motDePasse: '', pin: '', role: 'operateur', telephone: `${indicatif} ` },
    etape: '',
  };
}

export function reduireCollaborateur(etat: EtatCollaborateur, action: ActionCollaborateur): EtatCollaborateur {
  switch (action.type) {
    case 'champ': {
      const valeur = action.champ === 'pin' ? filtrerPin(action.valeur) : action.valeur;
      return { ...etat, saisie: { ...etat.saisie, [action.champ]: valeur } };
    }
    case 'etape':
      return { ...etat, etape: action.texte };
    case 'fin':
      return {
        etape: '',
        saisie: action.ok ? { ...etat.saisie, nomComplet: '', identifiant: '', motDePasse: '', pin: '' } : etat.saisie,
      };
  }
}
