// The day's follow-ups: tomorrow's appointments to remind, appointments missed (their day
// passed while still planned or confirmed) and consultations awaiting a control visit that no
// later appointment covers. Pure: the day is given, so a fixed date gives a fixed list.
import { dateDuJour, dateVersIso } from './dates';
import { patientDe } from './patients';
import type { Fiche } from './types';

export const STATUT_MANQUE = 'Manqué';
export const STATUTS_PREVUS = ['En attente', 'Confirmé'] as const;
export const STATUT_CONTROLE = 'Contrôle prévu';

export interface Suivis {
  demain: Fiche[];
  manques: Fiche[];
  controles: Fiche[];
}

const jourIso = (f: Fiche, cle: string) => {
  const iso = dateVersIso(String(f[cle] ?? ''));
  return /^\d{4}-\d{2}-\d{2}$/.test(iso) ? iso : '';
};

const parDate = (cle: string) => (a: Fiche, b: Fiche) =>
  jourIso(a, cle).localeCompare(jourIso(b, cle)) || String(a.heure_rdv ?? '').localeCompare(String(b.heure_rdv ?? ''));

/** Who a record is about: its patient's id when known, else its name as typed. */
function cleDuPatient(f: Fiche, patients: readonly Fiche[]): string {
  const id = patientDe(f, patients);
  return id ? `id:${id}` : `nom:${String(f.patient_nom ?? '').trim()}`;
}

export function suivisDuJour(
  rdvs: readonly Fiche[],
  consultations: readonly Fiche[],
  patients: readonly Fiche[],
  maintenant: Date,
): Suivis {
  const aujourdhui = dateVersIso(dateDuJour(maintenant));
  const lendemain = new Date(maintenant.getFullYear(), maintenant.getMonth(), maintenant.getDate() + 1);
  const demainIso = dateVersIso(dateDuJour(lendemain));
  const prevu = (f: Fiche) => (STATUTS_PREVUS as readonly string[]).includes(String(f.statut ?? ''));

  const demain = rdvs.filter((r) => jourIso(r, 'date_rdv') === demainIso && prevu(r)).sort(parDate('date_rdv'));
  const manques = rdvs
    .filter((r) => {
      const jour = jourIso(r, 'date_rdv');
      return jour !== '' && jour < aujourdhui && prevu(r);
    })
    .sort(parDate('date_rdv'));

  // The latest appointment day of each patient that still stands: a cancelled or missed one
  // (marked so, or its day past while still planned) does not cover a control.
  const dernierRdv = new Map<string, string>();
  const manquesIds = new Set(manques);
  for (const r of rdvs) {
    if (r.statut === 'Annulée' || r.statut === STATUT_MANQUE || manquesIds.has(r)) continue;
    const jour = jourIso(r, 'date_rdv');
    const cle = cleDuPatient(r, patients);
    if (jour && jour > (dernierRdv.get(cle) ?? '')) dernierRdv.set(cle, jour);
  }
  const controles = consultations
    .filter((c) => {
      if (c.statut !== STATUT_CONTROLE) return false;
      const rdv = dernierRdv.get(cleDuPatient(c, patients));
      return !rdv || rdv <= jourIso(c, 'date_consult');
    })
    .sort(parDate('date_consult'));
  return { demain, manques, controles };
}

export const MESSAGE_RAPPEL_RDV =
  'Bonjour {patient}, {structure} vous rappelle votre rendez-vous du {date} à {heure}. ' +
  "En cas d'empêchement, merci de nous prévenir par retour de message.";
export const MESSAGE_RAPPEL_CONTROLE =
  'Bonjour {patient}, {structure} vous rappelle la visite de contrôle prévue après votre consultation du {date}. ' +
  'Merci de nous contacter pour fixer un rendez-vous.';

/** The owner's text with its markers filled; a marker without a value becomes empty. */
export function composerRappel(modele: string, fiche: Fiche, structure: string): string {
  const valeurs: Record<string, string> = {
    patient: String(fiche.patient_nom ?? '').trim(),
    structure,
    date: String(fiche.date_rdv ?? fiche.date_consult ?? ''),
    heure: String(fiche.heure_rdv ?? ''),
  };
  return modele.replace(/\{(patient|structure|date|heure)\}/g, (_m, cle: string) => valeurs[cle] ?? '');
}
