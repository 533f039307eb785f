import { describe, expect, it } from 'vitest';
import { INCONNU, type CompteConnu } from '../../team/secondaire';
import { etatRejoindreInitial, reduireRejoindre, type ActionRejoindre, type EtatRejoindre } from './etatRejoindre';

const DEPART = etatRejoindreInitial({ invite: ' 12-34 56 78', message: 'Session expirée.' });
const CONNU: CompteConnu = { nom: 'Awa', sel: 'aa', aMotDePasse: true, premierAcces: true, code: '123456' };
const SEL_APPRIS: CompteConnu = { ...INCONNU, sel: 'bb' };
const suite = (depart: EtatRejoindre, ...actions: ActionRejoindre[]) => actions.reduce(reduireRejoindre, depart);

describe('écran Rejoindre', () => {
  it('part de l’invitation : le code du lien réduit à six chiffres, le message reçu affiché', () => {
    expect(DEPART).toMatchObject({ onglet: 'invitation', code: '123456', erreur: 'Session expirée.', occupe: false });
  });

  it.each<[string, EtatRejoindre, ActionRejoindre, Partial<EtatRejoindre>]>([
    ['un code tapé garde six chiffres', DEPART, { type: 'code', valeur: 'a9876543' }, { code: '987654' }],
    [
      'l’envoi du code efface messages et information',
      { ...DEPART, information: 'x' },
      { type: 'envoi', requete: 'code' },
      { occupe: true, erreur: '', information: '' },
    ],
    [
      'l’envoi de la connexion garde l’information',
      { ...DEPART, information: 'x' },
      { type: 'envoi', requete: 'connexion' },
      { occupe: true, erreur: '', information: 'x' },
    ],
    [
      'un code accepté ouvre la connexion avec l’identifiant',
      { ...DEPART, occupe: true },
      { type: 'codeAccepte', connu: CONNU, identifiant: 'awa', information: 'Bienvenue' },
      { occupe: false, connu: CONNU, onglet: 'connexion', information: 'Bienvenue' },
    ],
    [
      'un refus garde la saisie et dit pourquoi',
      { ...DEPART, occupe: true, progression: 'Calcul…' },
      { type: 'reponse', erreur: 'PIN incorrect.' },
      { occupe: false, progression: '', erreur: 'PIN incorrect.', saisie: DEPART.saisie },
    ],
    [
      'la connexion directe oublie ce que le code avait appris',
      { ...DEPART, connu: CONNU, erreur: 'x' },
      { type: 'onglet', onglet: 'connexion' },
      { onglet: 'connexion', connu: INCONNU, erreur: '' },
    ],
    [
      'revenir à l’invitation garde ce qui est connu',
      { ...DEPART, onglet: 'connexion', connu: CONNU },
      { type: 'onglet', onglet: 'invitation' },
      { onglet: 'invitation', connu: CONNU },
    ],
    [
      'un autre identifiant oublie le sel appris en connexion directe',
      { ...DEPART, connu: SEL_APPRIS },
      { type: 'champ', cle: 'identifiant', valeur: 'paul' },
      { connu: { ...SEL_APPRIS, sel: null } },
    ],
    [
      'l’identifiant donné par un code garde son compte',
      { ...DEPART, connu: CONNU },
      { type: 'champ', cle: 'identifiant', valeur: 'paul' },
      { connu: CONNU },
    ],
  ])('%s', (_cas, depart, action, attendu) => {
    expect(reduireRejoindre(depart, action)).toMatchObject(attendu);
  });

  it('une connexion complète : envoi, progression, réponse acceptée', () => {
    const fin = suite(
      DEPART,
      { type: 'onglet', onglet: 'connexion' },
      { type: 'champ', cle: 'pin', valeur: '123456' },
      { type: 'envoi', requete: 'connexion' },
      { type: 'progression', texte: 'Calcul sécurisé des empreintes (1/2)…' },
      { type: 'reponse', connu: CONNU },
    );
    expect(fin).toMatchObject({ occupe: false, progression: '', erreur: '', connu: CONNU });
    expect(fin.saisie.pin).toBe('123456');
  });
});
