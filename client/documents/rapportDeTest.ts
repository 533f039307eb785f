// A small clinic whose monthly figures are known by hand (December 2026, stock seen on
// 10/01/2027): boundary birthdays, a patient of unknown sex, one without a file, a patient new
// in November and back in December, a cancelled invoice, a deleted consultation and training
// records that must not count.
import type { Fiche } from '../model/types';
import type { DonneesRapport } from './rapportMensuel';

const formation = { est_formation: true };

export const PATIENTS: Fiche[] = [
  { id: 'p1', nom_complet: 'Awa Diallo', sexe: 'Féminin', date_naissance: '15/12/2025' },
  { id: 'p2', nom_complet: 'Jean Mbemba', sexe: 'Masculin', date_naissance: '05/12/2011' },
  { id: 'p3', nom_complet: 'Inès Ngoma', sexe: '', date_naissance: '01/01/1976' },
  { id: 'p4', nom_complet: 'Formation Test', sexe: 'Masculin', date_naissance: '01/01/1990', ...formation },
];

const consult = (id: string, patient_nom: string, date_consult: string, diagnostic: string, extra: Fiche = {}) => ({
  id,
  patient_nom,
  date_consult,
  diagnostic,
  statut: 'Terminée',
  ...extra,
});

export const CONSULTATIONS: Fiche[] = [
  consult('c1', 'Awa Diallo', '14/12/2026', 'Paludisme simple'), // the day before her first birthday
  consult('c2', 'Awa Diallo', '15/12/2026', ' PALUDISME SIMPLE '), // her first birthday
  consult('c3', 'Jean Mbemba', '04/12/2026', 'Infection ORL bénigne'), // 14 years old
  consult('c4', 'Jean Mbemba', '05/12/2026', ' infection orl benigne '), // 15 on that day
  consult('c5', 'Inès Ngoma', '10/12/2026', 'Hypertension artérielle'), // 50, sex not given
  consult('c6', 'Patient Inconnu', '20/12/2026', 'Paludisme simple'), // no patient file
  consult('c7', 'Formation Test', '20/12/2026', 'Paludisme simple', formation),
  consult('c8', 'Jean Mbemba', '21/12/2026', 'Grippe'), // deleted below
  consult('c9', 'Awa Diallo', '20/11/2026', 'Paludisme simple'), // November: Awa's first
  consult('c10', 'Inès Ngoma', '03/01/2027', 'Contrôle'),
];

const rdv = (id: string, date_rdv: string, statut: string, extra: Fiche = {}) => ({
  id,
  date_rdv,
  statut,
  patient_nom: 'Awa Diallo',
  ...extra,
});

export const RENDEZ_VOUS: Fiche[] = [
  rdv('r1', '05/12/2026', 'Terminé'),
  rdv('r2', '06/12/2026', 'Annulée'),
  rdv('r3', '07/12/2026', 'En attente'),
  rdv('r4', '08/12/2026', 'Confirmé'),
  rdv('r5', '09/12/2026', 'Manqué'),
  rdv('r6', '10/12/2026', 'Terminé', formation),
  rdv('r7', '30/11/2026', 'Terminé'),
];

const facture = (
  id: string,
  date_facture: string,
  mode_reglement: string,
  montant_verse: number,
  extra: Fiche = {},
) => ({
  id,
  date_facture,
  mode_reglement,
  montant_total: montant_verse,
  montant_verse,
  statut: 'Payée',
  ...extra,
});

export const FACTURES: Fiche[] = [
  facture('f1', '02/12/2026', 'Espèces', 45000),
  facture('f2', '03/12/2026', 'MTN Mobile Money', 20000, { montant_total: 30000, statut: 'En attente' }),
  facture('f3', '04/12/2026', 'Espèces', 10000, { statut: 'Annulée' }),
  facture('f4', '05/12/2026', '', 5000),
  facture('f5', '06/12/2026', 'Airtel Money', 7000, formation),
  facture('f6', '30/11/2026', 'Espèces', 9999),
];

const produit = (
  id: string,
  designation: string,
  quantite_stock: number,
  seuil_alerte: number,
  date_peremption: string,
  extra: Fiche = {},
) => ({
  id,
  designation,
  quantite_stock,
  seuil_alerte,
  date_peremption,
  statut: 'Actif',
  ...extra,
});

export const STOCK: Fiche[] = [
  produit('s1', 'Paracétamol 500 mg', 18, 6, '15/06/2027'),
  produit('s2', 'Artéméther-Luméfantrine', 4, 6, '31/12/2026'), // below threshold, expires on the month's last day
  produit('s3', 'Compresses stériles', 6, 6, '31/03/2027'), // at the threshold; day 90 after the month
  produit('s4', 'Amoxicilline 500 mg', 50, 10, '01/04/2027', { statut: 'Stock bas' }), // day 91
  produit('s5', 'Produit de formation', 0, 5, '01/12/2026', formation),
  produit('s6', 'Vaccin antitétanique', 20, 5, ''),
];

export const CLINIQUE: DonneesRapport = {
  patients: PATIENTS,
  consultations: CONSULTATIONS,
  rendezVous: RENDEZ_VOUS,
  stock: STOCK,
  factures: FACTURES,
  supprimes: [{ table: 'consultations_medicales', id: 'c8' }],
};

export const DECEMBRE = { annee: 2026, mois: 12 };
export const NOVEMBRE = { annee: 2026, mois: 11 };
export const AUJOURDHUI = '10/01/2027';
