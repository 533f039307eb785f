// Public face of the secondary-device client (a browser served by the principal's LAN host).
export { libelleAppareil } from './appareil';
export { definirTransport, transportHote, type Appel, type Transport } from './api';
export { detecterModeSecondaire, type IndicesPage, type InfoHote, type ModeAppareil } from './detection';
export { ClientSecondaire, creerClientSecondaire } from './client';
export { ETAT_SECONDAIRE_INITIAL, type EtatSecondaire, type OperationRefusee } from './etat';
export {
  connecter,
  INCONNU,
  validerCode,
  verifierSaisie,
  type CompteConnu,
  type ReponseConnexion,
  type SaisieConnexion,
} from './connexion';
