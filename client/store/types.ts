// Shapes kept in the local database besides business records: accounts, settings,
// deletion markers and journal entries.

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

export interface Droits {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

/** Organisation settings ("structure" record of table parametres), always read over defaults. */
export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  /** The owner's reminder texts (markers {patient}, {structure}, {date}, {heure}); absent:
   *  the built-in texts. */
  messageRappelRdv?: string;
  messageRappelControle?: string;
  /** The owner's WhatsApp number: the cash close summary goes there. */
  telephoneProprietaire?: string;
}

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
  /** Append counter: orders entries that share one `horodatage`. Not part of the digest. */
  seq?: number;
}

export interface VerificationJournal {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}
