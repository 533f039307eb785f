// Money counted on the day it is received. Each amount received on an invoice is a payment of
// its own; an invoice's amount received is the sum of its payments. An invoice that has no
// payment record (written before payments existed, on another device, or restored from an old
// file) counts as one payment of its amount received, on its own date, in its own mode.
import { dateVersIso } from './dates';
import { estMobileMoney, MODE_ESPECES, MODES_REGLEMENT } from './modesReglement';
import { versNombre } from './nombres';
import type { Fiche } from './types';

export const STATUT_ANNULEE = 'Annulée';

/** The id of the payment that stands for an invoice's amount received before payments existed. */
export const idPaiementInitial = (factureId: string) => `pai-${factureId}`;

/** The payment an invoice without payment records stands for (null when it received nothing). */
export function paiementImplicite(facture: Fiche): Fiche | null {
  const montant = versNombre(facture.montant_verse);
  if (montant <= 0 || !facture.id) return null;
  const mode = String(facture.mode_reglement ?? '').trim();
  return {
    id: idPaiementInitial(String(facture.id)),
    facture_id: String(facture.id),
    numero_recu: facture.numero_recu ?? '',
    patient_nom: facture.patient_nom ?? '',
    patient_id: facture.patient_id ?? '',
    date_paiement: String(facture.date_facture ?? ''),
    montant,
    mode: mode || MODE_ESPECES,
    reference: '',
    observations: '',
    est_exemple: facture.est_exemple === true,
    est_formation: facture.est_formation === true,
  };
}

/** Recorded payments, plus one implied payment per invoice that has none. */
export function paiementsEffectifs(factures: readonly Fiche[], paiements: readonly Fiche[]): Fiche[] {
  const payees = new Set(paiements.map((p) => String(p.facture_id ?? '')));
  const resultat = [...paiements];
  for (const f of factures) {
    if (payees.has(String(f.id ?? ''))) continue;
    const implicite = paiementImplicite(f);
    if (implicite) resultat.push(implicite);
  }
  return resultat;
}

/**
 * The payments received from `debut` to `fin` included ("JJ/MM/AAAA"), with implied ones,
 * leaving out those of cancelled invoices: what the cash close and the monthly report count.
 */
export function paiementsDeLaPeriode(
  factures: readonly Fiche[],
  paiements: readonly Fiche[],
  debut: string,
  fin: string,
): Fiche[] {
  const de = dateVersIso(debut);
  const a = dateVersIso(fin);
  const annulees = new Set(factures.filter((f) => f.statut === STATUT_ANNULEE).map((f) => String(f.id)));
  return paiementsEffectifs(factures, paiements).filter((p) => {
    const jour = dateVersIso(String(p.date_paiement ?? ''));
    return /^\d{4}-\d{2}-\d{2}$/.test(jour) && jour >= de && jour <= a && !annulees.has(String(p.facture_id ?? ''));
  });
}

/** The amount received of an invoice: the sum of its recorded payments. */
export function totalPaye(factureId: string, paiements: readonly Fiche[]): number {
  return paiements
    .filter((p) => String(p.facture_id ?? '') === factureId)
    .reduce((s, p) => s + versNombre(p.montant), 0);
}

export interface TotalMode {
  mode: string;
  nombre: number;
  montant: number;
}

export interface Cloture {
  jour: string;
  parMode: TotalMode[];
  total: number;
  nombre: number;
  especesAttendues: number;
  /** Cancelled invoices that had payments that day: left out of every total. */
  facturesAnnulees: string[];
  /** Mobile-money payments of the day without their transaction reference. */
  sansReference: number;
}

/** The close of one day from every invoice and every recorded payment of the same mode. */
export function calculerCloture(jour: string, factures: readonly Fiche[], paiements: readonly Fiche[]): Cloture {
  const duJour = paiementsDeLaPeriode(factures, paiements, jour, jour);
  const annulees = new Set(factures.filter((f) => f.statut === STATUT_ANNULEE).map((f) => String(f.id)));
  const facturesAnnulees = factures
    .filter((f) => annulees.has(String(f.id)))
    .filter((f) =>
      paiementsEffectifs([f], paiements).some(
        (p) => p.facture_id === f.id && dateVersIso(String(p.date_paiement ?? '')) === dateVersIso(jour),
      ),
    )
    .map((f) => String(f.numero_recu || f.id));
  const totaux = new Map<string, TotalMode>();
  for (const p of duJour) {
    const mode = String(p.mode || MODE_ESPECES);
    const t = totaux.get(mode) ?? { mode, nombre: 0, montant: 0 };
    t.nombre++;
    t.montant += versNombre(p.montant);
    totaux.set(mode, t);
  }
  const ordre = (m: string) => {
    const i = MODES_REGLEMENT.indexOf(m);
    return i < 0 ? MODES_REGLEMENT.length : i;
  };
  const parMode = [...totaux.values()].sort((a, b) => ordre(a.mode) - ordre(b.mode) || a.mode.localeCompare(b.mode));
  return {
    jour,
    parMode,
    total: parMode.reduce((s, t) => s + t.montant, 0),
    nombre: duJour.length,
    especesAttendues: totaux.get(MODE_ESPECES)?.montant ?? 0,
    facturesAnnulees,
    sansReference: duJour.filter((p) => estMobileMoney(p.mode) && !String(p.reference ?? '').trim()).length,
  };
}

/** Counted cash minus expected cash: negative when cash is missing. */
export const ecartCaisse = (cloture: Cloture, especesComptees: number) => especesComptees - cloture.especesAttendues;

export type VerificationPaiement = { ok: true; avertissement?: string } | { ok: false; erreur: string };

/**
 * Checks a payment before it is saved. A mobile-money payment needs its reference; a
 * reference already used by another payment is a warning the user must see before saving.
 */
export function verifierPaiement(paiement: Fiche, autres: readonly Fiche[]): VerificationPaiement {
  const montant = versNombre(paiement.montant);
  if (!(montant > 0)) return { ok: false, erreur: 'Le montant reçu doit être supérieur à zéro.' };
  const reference = String(paiement.reference ?? '').trim();
  if (estMobileMoney(paiement.mode) && !reference)
    return { ok: false, erreur: `La référence de transaction ${String(paiement.mode)} est obligatoire.` };
  if (reference) {
    const deja = autres.find(
      (p) =>
        p.id !== paiement.id &&
        String(p.reference ?? '')
          .trim()
          .toLowerCase() === reference.toLowerCase(),
    );
    if (deja)
      return {
        ok: true,
        avertissement: `Référence « ${reference} » déjà utilisée pour le paiement du ${String(deja.date_paiement ?? '')} (${String(deja.numero_recu ?? '')}).`,
      };
  }
  return { ok: true };
}

/** The invoice's status after its payments: paid once nothing remains, a cancellation stays. */
export function statutApresPaiements(facture: Fiche, paye: number): string {
  if (facture.statut === STATUT_ANNULEE) return STATUT_ANNULEE;
  return paye >= versNombre(facture.montant_total) && versNombre(facture.montant_total) > 0 ? 'Payée' : 'En attente';
}
