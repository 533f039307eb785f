import { describe, expect, it } from 'vitest';
import type { TitreFormation } from '../../documents/certificat';
import type { ResultatFormation } from '../../training';
import { ETAT_FORMATION_INITIAL, reduireFormation, type ActionFormation, type EtatFormation } from './etatFormation';

const etat = (changement: Partial<EtatFormation> = {}): EtatFormation => ({ ...ETAT_FORMATION_INITIAL, ...changement });
const LIGNE: ResultatFormation = {
  id: 'Awa::module1',
  apprenant_id: 'Awa',
  module_id: 'module1',
  etat: 'reussi',
  note: 16,
  date_reussite: '05/01/2026',
  reference: 'CERT-1',
};
const TITRE = { reference: 'DIP-1' } as TitreFormation;
const EN_EVALUATION = etat({ evaluation: 'module1', reponses: { q1: 2 }, enCours: true, message: 'ancien' });

describe('écran Formation', () => {
  it.each<[string, EtatFormation, ActionFormation, Partial<EtatFormation>]>([
    [
      'ouvrir une évaluation repart de zéro et efface le message',
      etat({ reponses: { q1: 1 }, message: 'x' }),
      { type: 'evaluer', module: 'module2' },
      { evaluation: 'module2', reponses: {}, message: '' },
    ],
    [
      'une réponse s’ajoute aux autres',
      etat({ reponses: { q1: 1 } }),
      { type: 'repondre', question: 'q2', reponse: 3 },
      { reponses: { q1: 1, q2: 3 } },
    ],
    [
      'un refus garde l’évaluation ouverte et ses réponses',
      EN_EVALUATION,
      { type: 'refus', message: 'Répondez à toutes les questions.' },
      { evaluation: 'module1', reponses: { q1: 2 }, enCours: false, message: 'Répondez à toutes les questions.' },
    ],
    [
      'une note ferme l’évaluation et montre le résultat',
      EN_EVALUATION,
      { type: 'note', ligne: LIGNE, message: 'Réussi : 16/20.' },
      { evaluation: null, reponses: {}, enCours: false, message: 'Réussi : 16/20.' },
    ],
    [
      'annuler ferme sans message',
      EN_EVALUATION,
      { type: 'fermer' },
      { evaluation: null, reponses: {}, message: 'ancien' },
    ],
    [
      'ouvrir un titre efface le message',
      etat({ message: 'x' }),
      { type: 'titre', titre: TITRE },
      { titre: TITRE, message: '' },
    ],
    [
      'fermer le titre garde le message',
      etat({ titre: TITRE, message: 'x' }),
      { type: 'titre', titre: null },
      { titre: null, message: 'x' },
    ],
  ])('%s', (_cas, depart, action, attendu) => {
    expect(reduireFormation(depart, action)).toMatchObject(attendu);
  });

  it('une note remplace le résultat du module, les autres restent', () => {
    const depart = etat({
      resultats: new Map([
        ['module1', { note: 8 }],
        ['module2', { note: 18 }],
      ]),
    });
    const apres = reduireFormation(depart, { type: 'note', ligne: LIGNE, message: '' });
    expect(apres.resultats.get('module1')).toEqual({
      note: 16,
      date_reussite: '05/01/2026',
      reference: 'CERT-1',
      date_delivrance: undefined,
    });
    expect(apres.resultats.get('module2')).toEqual({ note: 18 });
    expect(depart.resultats.get('module1')).toEqual({ note: 8 });
  });
});
