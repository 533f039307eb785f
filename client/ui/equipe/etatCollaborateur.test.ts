import { describe, expect, it } from 'vitest';
import {
  etatCollaborateurInitial,
  reduireCollaborateur,
  type ActionCollaborateur,
  type EtatCollaborateur,
} from './etatCollaborateur';

const REMPLI: EtatCollaborateur = {
  saisie: {
    nomComplet: 'Awa Koné',
    identifiant: 'awa',
    motDePasse: 'secret1',
    pin: '123456',
    role: 'gestionnaire',
    telephone: '+225 0700',
  },
  etape: 'Sécurisation du PIN (1/2)…',
};
const suite = (depart: EtatCollaborateur, ...actions: ActionCollaborateur[]) =>
  actions.reduce(reduireCollaborateur, depart);

describe('formulaire collaborateur', () => {
  it('commence vide, rôle opérateur, téléphone à l’indicatif du pays', () => {
    expect(etatCollaborateurInitial('+242')).toEqual({
      saisie: { nomComplet: '', identifiant: '', motDePasse: '', pin: '', role: 'operateur', telephone: '+242 ' },
      etape: '',
    });
  });

  it.each<[string, ActionCollaborateur, Partial<EtatCollaborateur['saisie']>]>([
    ['un nom', { type: 'champ', champ: 'nomComplet', valeur: 'Paul' }, { nomComplet: 'Paul' }],
    ['un PIN avec des lettres', { type: 'champ', champ: 'pin', valeur: '12a3-45678' }, { pin: '123456' }],
    ['un rôle', { type: 'champ', champ: 'role', valeur: 'lecteur' }, { role: 'lecteur' }],
  ])('%s change ce champ seul', (_cas, action, attendu) => {
    const apres = reduireCollaborateur(REMPLI, action);
    expect(apres.saisie).toEqual({ ...REMPLI.saisie, ...attendu });
    expect(apres.etape).toBe(REMPLI.etape);
  });

  it.each<[string, boolean, Partial<EtatCollaborateur['saisie']>]>([
    [
      'une création vide nom, identifiant, mot de passe et PIN',
      true,
      { nomComplet: '', identifiant: '', motDePasse: '', pin: '' },
    ],
    ['un refus garde tout', false, {}],
  ])('%s ; le rôle et le téléphone restent, l’étape s’efface', (_cas, ok, attendu) => {
    const apres = suite(REMPLI, { type: 'etape', texte: 'Vérification…' }, { type: 'fin', ok });
    expect(apres).toEqual({ saisie: { ...REMPLI.saisie, ...attendu }, etape: '' });
  });
});
