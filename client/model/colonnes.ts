// The one money-column rule, shared by the lists on screen and the documents: a column shows
// money when its field is of type "montant", or computed with a key that names an amount.
// Its cells are formatted as money (a missing amount shows 0), others as their text.
import { formaterMontant } from './nombres';
import type { DefinitionChamp } from './types';

const MOTS_MONTANT = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];

export function estColonneMontant(champ: Pick<DefinitionChamp, 'cle' | 'type'> | undefined): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  const cle = champ.cle.toLowerCase();
  return champ.type === 'calcule' && MOTS_MONTANT.some((m) => cle.includes(m));
}

/** A cell of a list or a document's table: money-formatted for a money column, else the value's text. */
export function texteCellule(champ: DefinitionChamp | undefined, valeur: unknown, devise: string): string {
  if (estColonneMontant(champ)) return formaterMontant(valeur, devise);
  return valeur === undefined || valeur === null ? '' : String(valeur);
}
