import { describe, expect, it } from 'vitest';
import type { DefinitionChamp, Fiche } from '../../model/types';
import {
  ETAT_ECRAN_INITIAL,
  ORDRE_RETOUR,
  coucheOuverte,
  reduireEcran,
  retourConsomme,
  type ActionEcran,
  type EtatEcran,
} from './etatEcran';

const fiche: Fiche = { id: 'p1', nom_complet: 'Awa', version_enregistrement: 3 };
const champ = { cle: 'patient_nom', reference: 'patients_dossiers' } as DefinitionChamp;
const etat = (changement: Partial<EtatEcran> = {}): EtatEcran => ({ ...ETAT_ECRAN_INITIAL, ...changement });
const suite = (depart: EtatEcran, ...actions: ActionEcran[]) => actions.reduce(reduireEcran, depart);

// Every layer open at once, over a form with changes.
const TOUT_OUVERT = etat({
  vue: 'formulaire',
  modifie: true,
  edition: { id: 'p1', baseVersion: 3 },
  courante: fiche,
  quitter: true,
  outils: true,
  actionsLigne: fiche,
  suppression: { ids: ['p1'], label: 'Awa' },
  rapide: champ,
  apercu: { titre: 'État — Patients' },
});

describe('ordre de fermeture au retour', () => {
  it('ferme une couche par retour, dans l’ordre écrit, puis quitte le formulaire modifié par sa fenêtre', () => {
    const fermees: (string | null)[] = [];
    let e = TOUT_OUVERT;
    for (let i = 0; i < ORDRE_RETOUR.length; i++) {
      fermees.push(coucheOuverte(e));
      e = reduireEcran(e, { type: 'retour' });
    }
    expect(fermees).toEqual(['quitter', 'outils', 'actionsLigne', 'suppression', 'rapide', 'apercu']);
    expect(coucheOuverte(e)).toBeNull();
    // The form has changes: the back opens the leave-form dialog, which the next back closes.
    e = reduireEcran(e, { type: 'retour' });
    expect(e).toMatchObject({ vue: 'formulaire', quitter: true });
    e = reduireEcran(e, { type: 'retour' });
    expect(e).toMatchObject({ vue: 'formulaire', quitter: false, modifie: true });
  });

  it.each<[string, Partial<EtatEcran>, boolean, Partial<EtatEcran>]>([
    ['liste nue : le retour passe à la coquille', {}, false, { vue: 'liste' }],
    ['liste, feuille d’actions ouverte', { actionsLigne: fiche }, true, { vue: 'liste', actionsLigne: null }],
    ['liste, panneau d’outils ouvert', { outils: true }, true, { outils: false }],
    ['liste, aperçu ouvert', { apercu: { titre: 'x' } }, true, { apercu: null, vue: 'liste' }],
    ['fiche', { vue: 'fiche', courante: fiche }, true, { vue: 'liste', courante: fiche }],
    [
      'formulaire intact',
      { vue: 'formulaire', edition: { id: 'p1', baseVersion: 3 } },
      true,
      { vue: 'liste', edition: null },
    ],
    ['formulaire modifié', { vue: 'formulaire', modifie: true }, true, { vue: 'formulaire', quitter: true }],
    [
      'fiche, suppression demandée',
      { vue: 'fiche', suppression: { ids: ['p1'], label: 'x' } },
      true,
      { vue: 'fiche', suppression: null },
    ],
  ])('%s', (_, depart, consomme, attendu) => {
    const e = etat(depart);
    expect(retourConsomme(e)).toBe(consomme);
    const apres = reduireEcran(e, { type: 'retour' });
    expect(apres).toMatchObject(attendu);
    if (!consomme) expect(apres).toBe(e);
  });
});

describe('transitions', () => {
  it.each<[string, EtatEcran, ActionEcran[], Partial<EtatEcran>]>([
    [
      'nouveau formulaire depuis la liste',
      etat({ message: 'm' }),
      [{ type: 'ouvrirFormulaire', edition: null }],
      { vue: 'formulaire', edition: null, modifie: false, message: null },
    ],
    [
      'liste → fiche → modification : la fiche reste la courante',
      etat(),
      [
        { type: 'ouvrirFiche', fiche },
        { type: 'ouvrirFormulaire', edition: { id: 'p1', baseVersion: 3 } },
      ],
      { vue: 'formulaire', courante: fiche, edition: { id: 'p1', baseVersion: 3 } },
    ],
    [
      'la feuille d’actions se ferme quand la fiche s’ouvre',
      etat({ actionsLigne: fiche }),
      [{ type: 'ouvrirFiche', fiche }],
      { vue: 'fiche', actionsLigne: null },
    ],
    [
      'une saisie marque le formulaire, « quitter » ouvre alors la fenêtre',
      etat({ vue: 'formulaire' }),
      [{ type: 'saisie' }, { type: 'quitterVue' }],
      { vue: 'formulaire', modifie: true, quitter: true },
    ],
    [
      '« Abandonner » revient à la liste sans modification en cours',
      etat({ vue: 'formulaire', modifie: true, quitter: true, edition: { id: 'p1', baseVersion: 1 } }),
      [{ type: 'revenirListe' }],
      { vue: 'liste', modifie: false, quitter: false, edition: null },
    ],
    [
      'enregistré : liste, message, la fiche enregistrée devient la courante',
      etat({ vue: 'formulaire', modifie: true, quitter: true }),
      [{ type: 'enregistre', fiche, message: 'Modifications enregistrées.' }],
      { vue: 'liste', courante: fiche, modifie: false, quitter: false, message: 'Modifications enregistrées.' },
    ],
    [
      'suppression demandée depuis la feuille d’actions : la feuille se ferme',
      etat({ actionsLigne: fiche }),
      [{ type: 'demanderSuppression', demande: { ids: ['p1'], label: 'Awa' } }],
      { actionsLigne: null, suppression: { ids: ['p1'], label: 'Awa' } },
    ],
    [
      'supprimée : la fiche ouverte sur l’enregistrement supprimé se ferme',
      etat({ vue: 'fiche', courante: fiche, suppression: { ids: ['p1'], label: 'x' } }),
      [{ type: 'supprime', ids: ['p1'] }],
      { vue: 'liste', suppression: null },
    ],
    [
      'supprimée : une fiche d’un autre enregistrement reste ouverte',
      etat({ vue: 'fiche', courante: fiche, suppression: { ids: ['p2'], label: 'x' } }),
      [{ type: 'supprime', ids: ['p2'] }],
      { vue: 'fiche', courante: fiche, suppression: null },
    ],
    [
      'l’aperçu ferme le panneau d’outils et la feuille d’actions',
      etat({ outils: true, actionsLigne: fiche }),
      [{ type: 'ouvrirApercu', apercu: { titre: 'État' } }],
      { outils: false, actionsLigne: null, apercu: { titre: 'État' } },
    ],
    [
      'relecture : la fiche affiche la copie fraîche de son enregistrement',
      etat({ vue: 'fiche', courante: fiche }),
      [{ type: 'relu', fiches: [{ id: 'p2' }, { ...fiche, version_enregistrement: 4 }] }],
      { courante: { ...fiche, version_enregistrement: 4 } },
    ],
    [
      'relecture sans l’enregistrement : la fiche garde sa copie',
      etat({ vue: 'fiche', courante: fiche }),
      [{ type: 'relu', fiches: [] }],
      { courante: fiche },
    ],
    ['« Fermer le message »', etat({ message: 'm' }), [{ type: 'message', texte: null }], { message: null }],
    [
      'outils ouverts puis refermés',
      etat(),
      [{ type: 'basculerOutils' }, { type: 'basculerOutils' }],
      { outils: false },
    ],
  ])('%s', (_, depart, actions, attendu) => {
    expect(suite(depart, ...actions)).toMatchObject(attendu);
  });

  // A message belongs to the view where its action happened.
  it.each<[string, EtatEcran, ActionEcran[], string | null]>([
    [
      'le message d’un enregistrement reste sur la liste',
      etat({ vue: 'formulaire' }),
      [{ type: 'enregistre', fiche, message: 'Enregistrement créé avec succès.' }],
      'Enregistrement créé avec succès.',
    ],
    [
      '… et ne suit pas sur la fiche',
      etat({ message: 'Enregistrement créé avec succès.' }),
      [{ type: 'ouvrirFiche', fiche }],
      null,
    ],
    [
      '… ni sur le formulaire de modification ouvert depuis la fiche',
      etat({ vue: 'fiche', courante: fiche }),
      [
        { type: 'message', texte: 'PDF enregistré.' },
        { type: 'ouvrirFormulaire', edition: { id: 'p1', baseVersion: 3 } },
      ],
      null,
    ],
    [
      'le message de la fiche part avec elle au retour',
      etat({ vue: 'fiche', courante: fiche, message: 'PDF enregistré.' }),
      [{ type: 'retour' }],
      null,
    ],
    [
      'un refus sur le formulaire reste tant que le formulaire est ouvert',
      etat({ vue: 'formulaire' }),
      [{ type: 'message', texte: 'Enregistrement non appliqué.' }, { type: 'saisie' }],
      'Enregistrement non appliqué.',
    ],
    [
      'une couche qui se ferme ne touche pas au message',
      etat({ message: 'm', actionsLigne: fiche }),
      [{ type: 'fermer', couche: 'actionsLigne' }],
      'm',
    ],
  ])('%s', (_, depart, actions, message) => {
    expect(suite(depart, ...actions).message).toBe(message);
  });

  it.each<ActionEcran>([
    { type: 'fermer', couche: 'rapide' },
    { type: 'message', texte: null },
    { type: 'relu', fiches: [fiche] },
    { type: 'retour' },
  ])('%j sans effet rend le même état (aucun rendu)', (action) => {
    const e = etat();
    expect(reduireEcran(e, action)).toBe(e);
  });
});
