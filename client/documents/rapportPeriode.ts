// The month a report covers, and how it is named: in French on documents and screens, as
// DHIS2's monthly period "YYYYMM" in the data value set.

export interface Mois {
  annee: number;
  /** 1 to 12 */
  mois: number;
}

const NOMS_MOIS = [
  'janvier',
  'février',
  'mars',
  'avril',
  'mai',
  'juin',
  'juillet',
  'août',
  'septembre',
  'octobre',
  'novembre',
  'décembre',
];

export const nomMois = (mois: number) => NOMS_MOIS[mois - 1] ?? '';

/** "décembre 2026" */
export const libelleMois = ({ annee, mois }: Mois) => `${nomMois(mois)} ${annee}`;

/** DHIS2's monthly period, "YYYYMM". */
export const periodeDhis2 = ({ annee, mois }: Mois) => `${annee}${String(mois).padStart(2, '0')}`;
