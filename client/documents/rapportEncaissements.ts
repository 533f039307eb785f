// Where the monthly report finds the money received. Today an invoice carries one amount
// received, its mode and its date; when payments become records of their own (each partial
// payment dated and with its mode) only this function changes: the report groups whatever it
// yields by mode and keeps the entries dated in the month.
import type { Fiche } from '../model/types';
import { versNombre } from '../model/nombres';

export interface Encaissement {
  /** "JJ/MM/AAAA" */
  date: string;
  /** Payment mode as typed; empty when not given. */
  mode: string;
  montant: number;
}

/** The amount received of one invoice, or null for a cancelled invoice (nothing received). */
export function encaissementDeFacture(facture: Fiche): Encaissement | null {
  if (facture.statut === 'Annulée') return null;
  return {
    date: String(facture.date_facture ?? ''),
    mode: String(facture.mode_reglement ?? '').trim(),
    montant: versNombre(facture.montant_verse),
  };
}
