import { describe, expect, it } from 'vitest';
import type { Droits } from '../../store/types';
import type { Emplacement, IdEcran } from '../contexte';
import {
  basculerTiroir,
  continuerSaisie,
  depiler,
  ETAT_INITIAL,
  etapeRetour,
  naviguer,
  quitterSansEnregistrer,
  type EtatNavigation,
} from './navigation';
import { depilerEmplacement, empilerEmplacement, MAX_PILE_RETOUR } from './pile';
import { ecranAutorise } from './permissions';
import { outilsBarreLaterale, outilsTiroirModules, outilsTiroirPlus } from './menus';

const TOUS: Droits = {
  peutEcrire: true,
  peutSupprimer: true,
  peutGererEquipe: true,
  peutGererParametres: true,
  peutVoirAudit: true,
};
const AUCUN: Droits = {
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
};
const GESTIONNAIRE: Droits = { ...AUCUN, peutEcrire: true, peutSupprimer: true, peutVoirAudit: true };

const accueil: Emplacement = { ecran: 'accueil' };
const m1: Emplacement = { ecran: 'module', moduleId: 'module1' };
const m2: Emplacement = { ecran: 'module', moduleId: 'module2' };
const param: Emplacement = { ecran: 'parametres' };

describe('pile de retour', () => {
  it.each<[string, Emplacement[], Emplacement, Emplacement, Emplacement[]]>([
    ['même écran : rien', [], accueil, accueil, []],
    ['même module : rien', [accueil], m1, m1, [accueil]],
    ['module absent = vide', [], { ecran: 'aide', moduleId: undefined }, { ecran: 'aide', moduleId: '' }, []],
    ['autre module : empile', [accueil], m1, m2, [accueil, m1]],
    ['autre écran : empile', [], accueil, param, [accueil]],
  ])('empiler — %s', (_, pile, courant, cible, attendu) => {
    expect(empilerEmplacement(pile, courant, cible)).toEqual(attendu);
  });

  it('garde les 40 derniers emplacements', () => {
    let pile: Emplacement[] = [];
    for (let i = 0; i < 41; i++) pile = empilerEmplacement(pile, { ecran: 'module', moduleId: `m${i}` }, accueil);
    expect(pile).toHaveLength(MAX_PILE_RETOUR);
    expect(pile[0]).toEqual({ ecran: 'module', moduleId: 'm1' });
    expect(pile[39]).toEqual({ ecran: 'module', moduleId: 'm40' });
  });

  it('empile une copie, pas l’objet courant', () => {
    const courant: Emplacement = { ecran: 'module', moduleId: 'module3' };
    const pile = empilerEmplacement([], courant, accueil);
    courant.moduleId = 'module4';
    expect(pile[0]).toEqual({ ecran: 'module', moduleId: 'module3' });
  });

  it.each<[string, Emplacement[], Emplacement, Emplacement | null, Emplacement[]]>([
    ['pile non vide', [accueil, m1], param, m1, [accueil]],
    ['pile vide hors accueil', [], param, accueil, []],
    ['pile vide sur l’accueil', [], accueil, null, []],
  ])('dépiler — %s', (_, pile, courant, precedent, reste) => {
    expect(depilerEmplacement(pile, courant)).toEqual({ precedent, pile: reste });
  });
});

describe('droits d’ouverture', () => {
  it.each<[IdEcran, Droits, boolean, boolean]>([
    ['equipe', TOUS, false, true],
    ['journal', TOUS, false, true],
    ['parametres', TOUS, false, true],
    ['equipe', GESTIONNAIRE, false, false],
    ['journal', GESTIONNAIRE, false, true],
    ['parametres', GESTIONNAIRE, false, false],
    ['journal', AUCUN, false, false],
    ['parametres', TOUS, true, false],
    ['journal', TOUS, true, false],
    ['equipe', TOUS, true, false],
    ['aide', AUCUN, true, true],
    ['formation', AUCUN, true, true],
    ['apropos', AUCUN, false, true],
    ['rapport', GESTIONNAIRE, false, true],
    ['rapport', AUCUN, false, false],
    ['rapport', TOUS, true, false],
  ])('%s avec %o (secondaire %s) → %s', (ecran, droits, secondaire, attendu) => {
    expect(ecranAutorise(ecran, droits, secondaire)).toBe(attendu);
  });

  it('une ouverture refusée ne change rien', () => {
    const etat = naviguer(ETAT_INITIAL, { type: 'module', moduleId: 'module1' }, TOUS, true);
    expect(naviguer(etat, { type: 'ecran', ecran: 'parametres' }, TOUS, true)).toBe(etat);
  });

  it.each([
    ['lecteur', AUCUN, [], ['formation', 'aide', 'apropos']],
    ['gestionnaire', GESTIONNAIRE, ['journal', 'rapport'], ['journal', 'rapport', 'formation', 'aide', 'apropos']],
    [
      'propriétaire',
      TOUS,
      ['parametres', 'equipe', 'journal', 'rapport'],
      ['parametres', 'equipe', 'journal', 'rapport', 'formation', 'aide', 'apropos'],
    ],
  ] as const)('menus du %s', (_, droits, administration, tiroir) => {
    expect(outilsTiroirModules(droits, false).map((e) => e.ecran)).toEqual(tiroir);
    expect(outilsTiroirPlus(droits, false).map((e) => e.ecran)).toEqual(['accueil', ...tiroir]);
    expect(outilsBarreLaterale(droits, false).map((e) => e.ecran)).toEqual([
      ...administration.filter((e) => e !== 'parametres'),
      'formation',
      'aide',
      'apropos',
    ]);
    expect(outilsTiroirModules(droits, true).map((e) => e.ecran)).toEqual(['formation', 'aide', 'apropos']);
  });
});

const ouvrir = (etat: EtatNavigation, ecran: IdEcran, reset = false) =>
  naviguer(etat, { type: 'ecran', ecran, reset }, TOUS, false);
const module = (etat: EtatNavigation, moduleId: string) => naviguer(etat, { type: 'module', moduleId }, TOUS, false);
const ou = (e: EtatNavigation) => ({ ecran: e.ecran, moduleId: e.ecran === 'module' ? e.moduleId : undefined });

describe('navigation', () => {
  it('tableau de bord → Patients → Paramètres → retour → retour, puis un troisième retour ne fait rien', () => {
    let etat = module(ETAT_INITIAL, 'module1');
    etat = ouvrir(etat, 'parametres');
    expect(etat.pile).toEqual([accueil, m1]);
    etat = depiler(etat);
    expect(ou(etat)).toEqual(m1);
    etat = depiler(etat);
    expect(ou(etat)).toEqual({ ecran: 'accueil', moduleId: undefined });
    expect(depiler(etat)).toBe(etat);
  });

  it('l’accueil et les ouvertures « reset » vident la pile', () => {
    const loin = ouvrir(module(module(ETAT_INITIAL, 'module1'), 'module2'), 'aide');
    expect(loin.pile).toHaveLength(3);
    expect(ouvrir(loin, 'accueil').pile).toEqual([]);
    expect(ouvrir(loin, 'journal', true).pile).toEqual([]);
  });

  it('rouvrir le même module n’empile rien mais compte une arrivée', () => {
    const une = module(ETAT_INITIAL, 'module1');
    const deux = module(une, 'module1');
    expect(deux.pile).toEqual(une.pile);
    expect(deux.visite).toBe(une.visite + 1);
  });

  it('toute navigation ferme les tiroirs et remet la sous-vue en liste', () => {
    let etat = basculerTiroir(module(ETAT_INITIAL, 'module2'), 'plus');
    etat = { ...etat, sousVue: 'fiche' };
    etat = ouvrir(etat, 'aide');
    expect(etat).toMatchObject({ tiroirModules: false, tiroirPlus: false, sousVue: 'liste', ecran: 'aide' });
  });

  it('les deux tiroirs s’excluent', () => {
    const modules = basculerTiroir(ETAT_INITIAL, 'modules');
    expect(basculerTiroir(modules, 'plus')).toMatchObject({ tiroirModules: false, tiroirPlus: true });
    expect(basculerTiroir(modules, 'modules')).toMatchObject({ tiroirModules: false, tiroirPlus: false });
  });
});

describe('garde des modifications non enregistrées', () => {
  const enSaisie = {
    ...basculerTiroir(module(ETAT_INITIAL, 'module1'), 'modules'),
    sousVue: 'formulaire',
    modifie: true,
  };

  it('retient la navigation et ferme les tiroirs', () => {
    const etat = module(enSaisie, 'module2');
    expect(etat).toMatchObject({
      ecran: 'module',
      moduleId: 'module1',
      enAttente: { type: 'module', moduleId: 'module2' },
    });
    expect(etat.tiroirModules).toBe(false);
    expect(etat.pile).toEqual(enSaisie.pile);
  });

  it('« Continuer la saisie » laisse le formulaire et la pile intacts', () => {
    const etat = continuerSaisie(module(enSaisie, 'module2'));
    expect(etat).toMatchObject({
      ecran: 'module',
      moduleId: 'module1',
      modifie: true,
      sousVue: 'formulaire',
      enAttente: null,
    });
    expect(etat.pile).toEqual(enSaisie.pile);
  });

  it('« Quitter sans enregistrer » efface le drapeau et exécute la navigation retenue', () => {
    const etat = quitterSansEnregistrer(ouvrir(enSaisie, 'aide'));
    expect(etat).toMatchObject({ ecran: 'aide', modifie: false, enAttente: null, sousVue: 'liste' });
    expect(etat.pile).toEqual([accueil, m1]);
  });

  it('un écran refusé ne passe même pas par la garde', () => {
    const lecteur = naviguer(enSaisie, { type: 'ecran', ecran: 'journal' }, AUCUN, false);
    expect(lecteur).toBe(enSaisie);
  });

  it('hors module, le drapeau n’arrête rien', () => {
    const etat = ouvrir({ ...ouvrir(ETAT_INITIAL, 'aide'), modifie: true }, 'apropos');
    expect(etat.ecran).toBe('apropos');
  });

  it('le retour ne passe jamais par la garde', () => {
    expect(ou(depiler(enSaisie))).toEqual({ ecran: 'accueil', moduleId: undefined });
  });
});

describe('règles du retour', () => {
  const fermees = { calendrier: false, sauvegarde: false, conflits: false };
  const garde = module({ ...module(ETAT_INITIAL, 'module1'), modifie: true }, 'module2');
  const tiroir = basculerTiroir(ETAT_INITIAL, 'plus');
  it.each<[string, EtatNavigation, Partial<typeof fermees>, string]>([
    ['calendrier d’abord', garde, { calendrier: true, sauvegarde: true }, 'calendrier'],
    ['fenêtre de garde', { ...garde, tiroirPlus: true }, { sauvegarde: true }, 'garde'],
    ['fenêtre de sauvegarde', tiroir, { sauvegarde: true, conflits: true }, 'sauvegarde'],
    ['conflits en attente', tiroir, { conflits: true }, 'conflits'],
    ['tiroir ouvert', tiroir, {}, 'tiroirs'],
    ['sinon l’écran module puis la pile', ETAT_INITIAL, {}, 'module'],
  ])('%s', (_, etat, couches, attendu) => {
    expect(etapeRetour(etat, { ...fermees, ...couches })).toBe(attendu);
  });
});
