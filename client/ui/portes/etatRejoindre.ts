// The join screen's state as one pure reducer: the tab shown, the invitation code (six digits),
// the sign-in fields, what the host said of the account, the messages, and the one request in
// flight. Every refusal keeps the fields as typed.
import { INCONNU, type CompteConnu, type SaisieConnexion } from '../../team/secondaire';

export type Onglet = 'invitation' | 'connexion';

export interface EtatRejoindre {
  onglet: Onglet;
  code: string;
  saisie: SaisieConnexion;
  connu: CompteConnu;
  information: string;
  erreur: string;
  occupe: boolean;
  progression: string;
}

export type ActionRejoindre =
  | { type: 'onglet'; onglet: Onglet }
  | { type: 'code'; valeur: string }
  | { type: 'champ'; cle: keyof SaisieConnexion; valeur: string }
  | { type: 'envoi'; requete: 'code' | 'connexion' }
  | { type: 'progression'; texte: string }
  | { type: 'codeAccepte'; connu: CompteConnu; identifiant: string; information: string }
  | { type: 'reponse'; erreur?: string; connu?: CompteConnu };

export const codePropre = (texte: string): string => texte.replace(/\D/g, '').slice(0, 6);

export function etatRejoindreInitial({ invite, message }: { invite: string; message: string }): EtatRejoindre {
  return {
    onglet: 'invitation',
    code: codePropre(invite),
    saisie: {
      identifiant: '',
      motDePasse: '',
      pin: '',
      nouveauMotDePasse: '',
      confirmationMotDePasse: '',
      nouveauPin: '',
      confirmationPin: '',
    },
    connu: INCONNU,
    information: '',
    erreur: message,
    occupe: false,
    progression: '',
  };
}

export function reduireRejoindre(etat: EtatRejoindre, action: ActionRejoindre): EtatRejoindre {
  switch (action.type) {
    case 'onglet':
      // A direct sign-in starts from nothing known: no code, no salt learnt.
      return {
        ...etat,
        onglet: action.onglet,
        erreur: '',
        connu: action.onglet === 'connexion' ? INCONNU : etat.connu,
      };
    case 'code':
      return { ...etat, code: codePropre(action.valeur) };
    case 'champ': {
      const saisie = { ...etat.saisie, [action.cle]: action.valeur };
      // Another identifier: what was learnt of the previous one no longer holds.
      const oublier = action.cle === 'identifiant' && etat.connu.code === '' && etat.connu.sel;
      return { ...etat, saisie, connu: oublier ? { ...etat.connu, sel: null } : etat.connu };
    }
    case 'envoi':
      return {
        ...etat,
        occupe: true,
        erreur: '',
        information: action.requete === 'code' ? '' : etat.information,
      };
    case 'progression':
      return { ...etat, progression: action.texte };
    case 'codeAccepte':
      return {
        ...etat,
        occupe: false,
        connu: action.connu,
        saisie: { ...etat.saisie, identifiant: action.identifiant },
        information: action.information,
        onglet: 'connexion',
      };
    case 'reponse':
      return {
        ...etat,
        occupe: false,
        progression: '',
        erreur: action.erreur ?? '',
        connu: action.connu ?? etat.connu,
      };
  }
}
