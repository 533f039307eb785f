// Records as a clinic types them on its first day: real names, long diagnoses, every status,
// amounts of several digits. The polish scenarios and the capture script share them so that a
// capture shows what a scenario checks.
import type { Fiche } from '../../../client/model/types';

export const ORDONNANCE =
  'Paracétamol 1 g : 1 comprimé matin et soir\nAmoxicilline 500 mg : 3 fois par jour pendant 7 jours';

export const PATIENTS: Fiche[] = [
  {
    numero_dossier: 'DOS-2026-1042',
    nom_complet: 'Awa Ndiaye Koné',
    date_naissance: '12/03/1988',
    sexe: 'Féminin',
    telephone: '+242 06 512 34 78',
    groupe_sanguin: 'O+',
    statut: 'Actif',
  },
  {
    numero_dossier: 'DOS-2026-1043',
    nom_complet: 'Jean-Baptiste Mabiala Nkounkou',
    date_naissance: '02/11/1975',
    sexe: 'Masculin',
    telephone: '+242 05 733 10 22',
    groupe_sanguin: 'AB-',
    statut: 'En suivi',
  },
  {
    numero_dossier: 'DOS-2026-1044',
    nom_complet: 'Prisca Samba',
    date_naissance: '30/06/2001',
    sexe: 'Féminin',
    telephone: '+242 06 410 88 90',
    groupe_sanguin: 'Inconnu',
    statut: 'Archivé',
  },
];

export const CONSULTATIONS: Fiche[] = [
  {
    numero_consult: 'CON-2026-2101',
    date_consult: '08/12/2026',
    patient_nom: 'Awa Ndiaye Koné',
    praticien: 'Dr. Hervé Itoua',
    constantes: '38.2°C · TA 12/8',
    motif_consult: 'Fièvre et maux de tête',
    diagnostic: 'Paludisme simple confirmé',
    statut: 'Terminée',
    prescription: ORDONNANCE,
  },
  {
    numero_consult: 'CON-2026-2102',
    date_consult: '09/12/2026',
    patient_nom: 'Jean-Baptiste Mabiala Nkounkou',
    praticien: 'Dr. Hervé Itoua',
    constantes: '37.0°C',
    motif_consult: 'Contrôle tension',
    diagnostic: 'Hypertension artérielle',
    statut: 'Contrôle prévu',
  },
  {
    numero_consult: 'CON-2026-2103',
    date_consult: '10/12/2026',
    patient_nom: 'Prisca Samba',
    praticien: 'Dr. Ange Moukoko',
    constantes: '36.8°C',
    motif_consult: 'Toux persistante',
    diagnostic: 'Bronchite aiguë',
    statut: 'En cours',
  },
];

export const PRODUITS: Fiche[] = [
  {
    code_produit: 'PRD-2026-3101',
    designation: 'Paracétamol 500 mg (boîte 20)',
    categorie: 'Antalgique',
    quantite_stock: 140,
    seuil_alerte: 20,
    prix_unitaire: 1500,
    valeur_stock: 210000,
    date_peremption: '31/08/2028',
    statut: 'Actif',
  },
  {
    code_produit: 'PRD-2026-3102',
    designation: 'Artéméther-Luméfantrine (plaquette)',
    categorie: 'Antipaludéen',
    quantite_stock: 4,
    seuil_alerte: 10,
    prix_unitaire: 3500,
    valeur_stock: 14000,
    date_peremption: '30/04/2027',
    statut: 'Stock bas',
  },
  {
    code_produit: 'PRD-2026-3103',
    designation: 'Compresses stériles 10x10 (paquet)',
    categorie: 'Consommable soins',
    quantite_stock: 35,
    seuil_alerte: 10,
    prix_unitaire: 2000,
    valeur_stock: 70000,
    date_peremption: '15/01/2029',
    statut: 'Archivé',
  },
];

export const FACTURES: Fiche[] = [
  {
    numero_recu: 'FAC-2026-4101',
    date_facture: '08/12/2026',
    patient_nom: 'Awa Ndiaye Koné',
    acte_facture: 'Consultation générale',
    montant_total: 125000,
    montant_verse: 100000,
    reste_a_payer: 25000,
    mode_reglement: 'Espèces',
    statut: 'En attente',
  },
  {
    numero_recu: 'FAC-2026-4102',
    date_facture: '09/12/2026',
    patient_nom: 'Jean-Baptiste Mabiala Nkounkou',
    acte_facture: 'Bilan sanguin',
    montant_total: 45000,
    montant_verse: 45000,
    reste_a_payer: 0,
    mode_reglement: 'MTN Mobile Money',
    statut: 'Payée',
  },
  {
    numero_recu: 'FAC-2026-4103',
    date_facture: '10/12/2026',
    patient_nom: 'Prisca Samba',
    acte_facture: 'Pansement',
    montant_total: 8000,
    montant_verse: 0,
    reste_a_payer: 8000,
    mode_reglement: 'Espèces',
    statut: 'Annulée',
  },
];

/** Records per module id, for the list scenarios and captures. */
export const DONNEES: Record<string, Fiche[]> = {
  module1: PATIENTS,
  module2: CONSULTATIONS,
  module4: PRODUITS,
  module5: FACTURES,
};
