// One patient, one file: probable duplicates of a new patient, and the link of consultations,
// appointments and invoices to a patient's record. A record names its patient by `patient_id`
// beside the `patient_nom` text; records written before the link existed are read as linked
// by their exact name when exactly one patient bears it.
import { dateVersIso } from './dates';
import { numeroInternational } from './telephones';
import type { Fiche } from './types';

export const TABLE_PATIENTS = 'patients_dossiers';
/** Tables whose records name a patient. */
export const TABLES_LIEES_PATIENT = ['consultations_medicales', 'rendez_vous_cabinet', 'facturation_medicale'] as const;
export const MAX_DOUBLONS = 5;

/** Name words without accents or case, sorted: "Mabiala  Nadia" and "nadia MABIALA" agree. */
export function motsDuNom(nom: unknown): string {
  return String(nom ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .split(/[^a-z0-9]+/)
    .filter(Boolean)
    .sort()
    .join(' ');
}

function anneeNaissance(fiche: Fiche): number | null {
  const iso = dateVersIso(String(fiche.date_naissance ?? ''));
  const m = /^(\d{4})-\d{2}-\d{2}$/.exec(iso);
  return m ? Number(m[1]) : null;
}

/**
 * Patients that may be the same person as `nouveau` (at most five, in list order): the same
 * phone in international form, or the same name words with birth years within one year when
 * both are known. `nouveau` itself (same id) is never its own duplicate.
 */
export function doublonsProbables(nouveau: Fiche, patients: readonly Fiche[], paysCode: string | undefined): Fiche[] {
  const tel = numeroInternational(nouveau.telephone, paysCode);
  const mots = motsDuNom(nouveau.nom_complet);
  const annee = anneeNaissance(nouveau);
  const trouves: Fiche[] = [];
  for (const p of patients) {
    if (trouves.length >= MAX_DOUBLONS) break;
    if (nouveau.id && p.id === nouveau.id) continue;
    const autreTel = tel.ok ? numeroInternational(p.telephone, paysCode) : null;
    const memeTel = !!autreTel?.ok && tel.ok && autreTel.numero === tel.numero;
    let memeNom = mots !== '' && motsDuNom(p.nom_complet) === mots;
    if (memeNom && annee !== null) {
      const autre = anneeNaissance(p);
      if (autre !== null && Math.abs(autre - annee) > 1) memeNom = false;
    }
    if (memeTel || memeNom) trouves.push(p);
  }
  return trouves;
}

/** The id of the one patient whose full name is exactly `nom` (trimmed), or '' when none or several. */
export function patientParNomUnique(nom: unknown, patients: readonly Fiche[]): string {
  const cherche = String(nom ?? '').trim();
  if (!cherche) return '';
  let trouve = '';
  for (const p of patients) {
    if (String(p.nom_complet ?? '').trim() !== cherche) continue;
    if (trouve) return '';
    trouve = String(p.id ?? '');
  }
  return trouve;
}

/** The patient a record names: its link when it has one, else its exact name when unique. */
export function patientDe(fiche: Fiche, patients: readonly Fiche[]): string {
  const lien = String(fiche.patient_id ?? '');
  if (lien) return lien;
  return patientParNomUnique(fiche.patient_nom, patients);
}

/**
 * The record's values as saved from a form: the link follows the name chosen from the patient
 * list; a name that names no single patient (typed freely, or shared) leaves no link. A link
 * that still matches its name is kept even when the name became shared.
 */
export function lierPatient(valeurs: Fiche, patients: readonly Fiche[]): Fiche {
  const lien = String(valeurs.patient_id ?? '');
  const nom = String(valeurs.patient_nom ?? '').trim();
  const lie = lien ? patients.find((p) => p.id === lien) : undefined;
  if (lie && String(lie.nom_complet ?? '').trim() === nom) return valeurs;
  return { ...valeurs, patient_id: patientParNomUnique(nom, patients) };
}
