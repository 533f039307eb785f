// Shapes of the fixed catalogue: module definitions, their fields and indicators.
// Nothing here is editable at run time; there is no user-defined field.

export type TypeChamp = 'texte' | 'date' | 'select' | 'statut' | 'textarea' | 'entier' | 'montant' | 'calcule';

/** A business record as stored: business fields plus the system fields of the envelope. */
export type Fiche = Record<string, unknown> & { id?: string };

export interface DefinitionChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire?: boolean;
  court?: boolean;
  options?: readonly string[];
  /** Table of the module whose record this field names. */
  reference?: string;
  /** Produces the default value of a new record. */
  auto?: (maintenant: Date) => string;
  /** A date field that starts empty on a new record instead of today. */
  videParDefaut?: boolean;
  /** Only for `calcule`: the value computed from the other fields. */
  calcule?: (fiche: Fiche) => number;
}

export interface DefinitionIndicateur {
  libelle: string;
  formule: (fiches: readonly Fiche[]) => number;
  estMontant?: boolean;
}

export interface DefinitionModule {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly DefinitionChamp[];
  colonnes: readonly string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: readonly DefinitionIndicateur[];
  documents: readonly { id: string; nom: string }[];
  /** Example records; date fields are filled with today's date when the examples are built. */
  exemples: readonly Fiche[];
  /** Stored keys that no form shows (the patient link, the reminder instant): records carry
   *  them through every exchange. */
  champsCaches?: readonly string[];
}

export interface IdentiteApplication {
  nom: string;
  finalite: string;
  identifiantPaquet: string;
  prefixeProduit: string;
  version: string;
}
