// Countries of the CFA franc zones and the DRC, in the order of the drop-down lists.

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  /** ISO currency code. */
  devise: string;
  /** Currency as shown after amounts. */
  deviseAffichee: string;
}

const p = (nom: string, code: string, indicatif: string, devise: string, deviseAffichee: string): Pays => ({
  nom,
  code,
  indicatif,
  devise,
  deviseAffichee,
});

const CONGO = p('République du Congo', 'CG', '+242', 'XAF', 'FCFA');

export const PAYS: readonly Pays[] = [
  p('Cameroun', 'CM', '+237', 'XAF', 'FCFA'),
  p('République centrafricaine', 'CF', '+236', 'XAF', 'FCFA'),
  CONGO,
  p('Gabon', 'GA', '+241', 'XAF', 'FCFA'),
  p('Tchad', 'TD', '+235', 'XAF', 'FCFA'),
  p('Bénin', 'BJ', '+229', 'XOF', 'FCFA'),
  p('Burkina Faso', 'BF', '+226', 'XOF', 'FCFA'),
  p("Côte d'Ivoire", 'CI', '+225', 'XOF', 'FCFA'),
  p('Mali', 'ML', '+223', 'XOF', 'FCFA'),
  p('Niger', 'NE', '+227', 'XOF', 'FCFA'),
  p('Sénégal', 'SN', '+221', 'XOF', 'FCFA'),
  p('Togo', 'TG', '+228', 'XOF', 'FCFA'),
  p('République démocratique du Congo', 'CD', '+243', 'CDF', 'CDF'),
];

/** Unknown codes fall back to the Republic of the Congo. */
export function paysParCode(code: string | undefined): Pays {
  return PAYS.find((x) => x.code === code) ?? CONGO;
}

export function libellePays(pays: Pays): string {
  return `${pays.nom} (${pays.indicatif} — ${pays.deviseAffichee})`;
}

/** The upper-right heading of documents for that country. */
export function mentionsDroitePays(pays: Pays): string {
  return `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`;
}
