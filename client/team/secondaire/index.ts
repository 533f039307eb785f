// Public face of the secondary-device client (a browser served by the principal's LAN host).
export { libelleAppareil } from './appareil';
export { definirTransport, transportHote, type Appel, type Transport } from './api';
export { detecterModeSecondaire, type IndicesPage, type InfoHote, type ModeAppareil } from './detection';
export { CLE_FILE, CLE_FILE_ECARTEE, lireFile, type ChangementWifi, type Tables } from './fileHorsLigne';
export {
  CLE_JETON,
  ClientSecondaire,
  clientSecondaire,
  DUREE_INACTIVITE_WIFI_MS,
  PERIODE_SYNCHRO_SECONDAIRE_MS,
  type DemandeChangement,
  type EtatSecondaire,
  type ResultatChangement,
} from './client';
export {
  connecter,
  INCONNU,
  validerCode,
  verifierSaisie,
  type CompteConnu,
  type ReponseConnexion,
  type SaisieConnexion,
} from './connexion';
