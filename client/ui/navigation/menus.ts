// The entries of the side bar and of the two drawers, filtered by the account's rights and
// the device. Pure data so that the rules can be checked without a page.
import type { Droits } from '../../store/types';
import type { IdEcran } from '../contexte';

export interface EntreeMenu {
  ecran: IdEcran;
  libelle: string;
  icone: string;
  /** The navigation empties the back stack ("Tableau de bord" of the drawers). */
  reset?: boolean;
}

function administration(
  droits: Droits,
  secondaire: boolean,
  libelles: { journal: string; equipe: string },
): EntreeMenu[] {
  const principal = !secondaire;
  const entrees: (EntreeMenu | false)[] = [
    principal && droits.peutGererParametres && { ecran: 'parametres', libelle: 'Paramètres', icone: 'parametres' },
    principal && droits.peutGererEquipe && { ecran: 'equipe', libelle: libelles.equipe, icone: 'equipe' },
    principal && droits.peutVoirAudit && { ecran: 'journal', libelle: libelles.journal, icone: 'journal' },
    principal && droits.peutVoirAudit && { ecran: 'rapport', libelle: 'Rapport mensuel', icone: 'liste' },
  ];
  return entrees.filter((e): e is EntreeMenu => !!e);
}

/** Section "Administration & Outils" of the modules drawer. */
export function outilsTiroirModules(droits: Droits, secondaire: boolean): EntreeMenu[] {
  return [
    ...administration(droits, secondaire, { equipe: 'Équipe & Wi-Fi', journal: 'Journal SHA-256' }),
    { ecran: 'formation', libelle: 'Formation', icone: 'formation' },
    { ecran: 'aide', libelle: 'Aide interactive', icone: 'aide' },
    { ecran: 'apropos', libelle: 'À propos', icone: 'info' },
  ];
}

/** Section "Administration & Outils" of the "Plus" drawer. */
export function outilsTiroirPlus(droits: Droits, secondaire: boolean): EntreeMenu[] {
  return [
    { ecran: 'accueil', libelle: 'Tableau de bord', icone: 'accueil', reset: true },
    ...administration(droits, secondaire, { equipe: 'Équipe & Wi-Fi', journal: 'Audit SHA-256' }),
    { ecran: 'formation', libelle: 'Formation', icone: 'formation' },
    { ecran: 'aide', libelle: 'Aide', icone: 'aide' },
    { ecran: 'apropos', libelle: 'À propos', icone: 'info' },
  ];
}

/** Side bar entries after the modules (tablets and computers). */
export function outilsBarreLaterale(droits: Droits, secondaire: boolean): EntreeMenu[] {
  const principal = !secondaire;
  const entrees: (EntreeMenu | false)[] = [
    principal && droits.peutGererEquipe && { ecran: 'equipe', libelle: 'Équipe', icone: 'equipe' },
    principal && droits.peutVoirAudit && { ecran: 'journal', libelle: 'Audit', icone: 'journal' },
    principal && droits.peutVoirAudit && { ecran: 'rapport', libelle: 'Rapport', icone: 'liste' },
    { ecran: 'formation', libelle: 'Formation', icone: 'formation' },
    { ecran: 'aide', libelle: 'Aide', icone: 'aide' },
    { ecran: 'apropos', libelle: 'À propos', icone: 'info' },
  ];
  return entrees.filter((e): e is EntreeMenu => !!e);
}
