// The screen registry: one fixed entry per screen. The shell reads the title and the three
// display flags; the other fields document each screen's place in the navigation.
import type { IdEcran } from '../contexte';

export interface EntreeRegistre {
  ecran: IdEcran;
  role: 'racine' | 'module_principal' | 'secondaire';
  titreDefaut: string;
  estSecondaire: boolean;
  pointsEntree: readonly string[];
  destinationsSortie: readonly string[];
  protectionSaisie: boolean;
  barresRequises: readonly string[];
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
  comportementRetour: string;
  comportementFermer: string;
}

const secondaire = (
  ecran: IdEcran,
  titreDefaut: string,
  pointsEntree: readonly string[],
  destinationsSortie: readonly string[] = ['precedent', 'accueil'],
  comportementRetour = "Dépile l'historique réel",
): EntreeRegistre => ({
  ecran,
  role: 'secondaire',
  titreDefaut,
  estSecondaire: true,
  pointsEntree,
  destinationsSortie,
  protectionSaisie: false,
  barresRequises: ['superieure', 'contextuelle'],
  afficherBarreContextuelle: true,
  afficherBarreInferieure: false,
  afficherBoutonAccueil: true,
  comportementRetour,
  comportementFermer: "Revient à l'écran précédent",
});

export const registreEcrans: Readonly<Record<IdEcran, EntreeRegistre>> = {
  accueil: {
    ecran: 'accueil',
    role: 'racine',
    titreDefaut: 'Tableau de bord',
    estSecondaire: false,
    pointsEntree: ['demarrage', 'menu_modules', 'menu_plus', 'bouton_accueil'],
    destinationsSortie: ['module', 'parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos'],
    protectionSaisie: false,
    barresRequises: ['superieure', 'inferieure'],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: false,
    comportementRetour: 'Aucun bouton Retour fictif à la racine',
    comportementFermer: 'N/A (racine)',
  },
  module: {
    ecran: 'module',
    role: 'module_principal',
    titreDefaut: 'Module métier',
    estSecondaire: false,
    pointsEntree: ['barre_inferieure', 'menu_modules', 'menu_plus', 'accueil'],
    destinationsSortie: ['formulaire', 'fiche', 'apercu_pdf', 'accueil', 'precedent'],
    protectionSaisie: true,
    barresRequises: ['superieure', 'inferieure'],
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: true,
    comportementRetour:
      "Dépile l'historique réel ou ferme la sous-vue (formulaire/fiche/PDF) avec conservation du contexte",
    comportementFermer: 'Ferme la sous-vue active sans perte silencieuse',
  },
  parametres: secondaire(
    'parametres',
    'Paramètres',
    ['menu_modules', 'menu_plus', 'barre_superieure'],
    undefined,
    "Dépile l'historique réel sans perte de contexte",
  ),
  equipe: secondaire('equipe', 'Équipe & Wi-Fi local', ['menu_modules', 'menu_plus']),
  journal: secondaire('journal', "Journal d'audit SHA-256", ['menu_modules', 'menu_plus']),
  formation: secondaire(
    'formation',
    'Formation hors ligne',
    ['menu_modules', 'menu_plus', 'module'],
    ['precedent', 'accueil', 'apercu_pdf'],
  ),
  aide: secondaire('aide', 'Aide interactive', ['menu_modules', 'menu_plus', 'accueil']),
  apropos: secondaire('apropos', 'À propos', ['menu_modules', 'menu_plus']),
  rapport: secondaire('rapport', 'Rapport mensuel', ['menu_modules', 'menu_plus']),
};
