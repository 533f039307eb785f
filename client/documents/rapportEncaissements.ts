// Where the monthly report finds the money received: the payments of the month, each on the
// day it was received and in its own mode (a partial payment a month later counts in that
// month). An invoice without payment records counts as one payment of its amount received on
// its own date; payments of cancelled invoices are left out.
import type { Fiche } from '../model/types';
import { versNombre } from '../model/nombres';
import { paiementsEffectifs, STATUT_ANNULEE } from '../model/paiements';

export interface Encaissement {
  /** "JJ/MM/AAAA" */
  date: string;
  /** Payment mode as typed; empty when not given. */
  mode: string;
  montant: number;
}

/** Every amount received, with its date and mode, cancelled invoices left out. */
export function encaissements(factures: readonly Fiche[], paiements: readonly Fiche[]): Encaissement[] {
  const annulees = new Set(factures.filter((f) => f.statut === STATUT_ANNULEE).map((f) => String(f.id)));
  return paiementsEffectifs(factures, paiements)
    .filter((p) => !annulees.has(String(p.facture_id ?? '')))
    .map((p) => ({
      date: String(p.date_paiement ?? ''),
      mode: String(p.mode ?? '').trim(),
      montant: versNombre(p.montant),
    }));
}
