// Public face of the store: screens and other subsystems import from here only.
export type { Compte, Droits, Structure, Tombstone, EntreeJournal, VerificationJournal, Role } from './types';
export type { Fiche } from '../model/types';
export { NOM_BASE, VERSION_BASE, fermerBase, indexDuModule } from './base';
export { dansTransaction, type Transaction } from './transaction';
export { lireFiche, enregistrerFiche, supprimerFiches } from './fiches';
export {
  CANAL_TABLES,
  creerVueTable,
  lireFiches,
  lireVue,
  definirPremierEcran,
  oublierCopieTable,
  surModificationTables,
  vueEnCache,
  type VueTable,
} from './copiesTables';
export { lirePremierEcran, type PremierEcran } from './premierEcranConserve';
export { ecrirePremiersEcransEnAttente, type CalculPremierEcran } from './ecriturePremierEcran';
export { JOUR_DEMARRAGE, chargerExemples, effacerExemples } from './exemples';
export {
  appliquerTombstones,
  ecrireFichesTelles,
  fusionnerTombstones,
  lireTombstones,
  restaurerTables,
  type ResultatRestauration,
} from './restauration';
export {
  VUE_VIDE,
  choisirDepot,
  definirDepotSecondaire,
  depotPrincipal,
  type Compteurs,
  type DepotFiches,
  type LectureTable,
  type ResultatComptage,
  type ResultatDepot,
} from './depotFiches';
export { CLE_TOMBSTONES, MAX_TOMBSTONES } from './tombstones';
export {
  STRUCTURE_DEFAUT,
  CLE_STRUCTURE,
  lireStructure,
  lireStructureStockee,
  ecrireStructure,
  structurePourPays,
  structureSurDefauts,
} from './parametres';
export {
  GENESE,
  ajouterJournal,
  verifierJournal,
  lireDernieresEntrees,
  lireJournal,
  empreinteEntree,
  verifierChaine,
} from './journal';
export {
  CLE_SESSION,
  ITERATIONS_PBKDF2,
  lireComptes,
  ecrireCompte,
  genererSel,
  hacherSecret,
  creerProprietaire,
  ajouterCompteAvecInvitations,
  deverrouiller,
  compteDeSession,
  oublierSession,
  lireIdSession,
} from './comptes';
export { droitsDuRole, libelleRole, DESCRIPTIONS_ROLES } from './roles';
export {
  premierCompteActif,
  situationDemarrage,
  estPinValide,
  verifierDeverrouillage,
  RAISON_VERROU_DEMARRAGE,
  MSG_IDENTIFIANT_VIDE,
  MSG_PIN_FORMAT,
  MSG_IDENTIFIANT_INCONNU,
  MSG_COMPTE_REVOQUE,
  MSG_PIN_INCORRECT,
  type ResultatDeverrouillage,
  type SituationDemarrage,
} from './deverrouillage';
export { CLE_CORRESPONDANCE_DHIS2, lireCorrespondanceDhis2, ecrireCorrespondanceDhis2 } from './correspondanceDhis2';
export { fusionnerPatients, type ResultatFusion } from './fusionPatients';
export { commencerOperation, operationEnCours, pendantOperation } from './occupation';
export { CLE_CLES_SAUVEGARDE, CLE_ETAT_SAUVEGARDES } from './sauvegardesAuto';
export { lireMeta, lireEntreeMeta, ecrireMeta, ecrireMetas, effacerMetas } from './meta';
export {
  CLE_INVITATIONS,
  CLE_LOT_WIFI,
  CLE_POSITION_LOT_WIFI,
  CLE_CURSEUR_WIFI,
  lireListeInvitations,
  ecrireListeInvitations,
} from './equipe';
export { TABLE_FORMATION, lireResultatsFormation, ecrireResultatFormation } from './formation';
export {
  fermerFileHorsLigne,
  lireFileHorsLigne,
  mettreEnFile,
  noterRefus,
  NOM_BASE_FILE,
  reprendreEnFile,
  retirerDeFile,
  type EntreeFile,
} from './fileHorsLigne';
