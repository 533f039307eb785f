// The fixed catalogue: the application identity and the five business modules, in their
// fixed order. Every screen, table, document and exchange format is driven from here.
import { dateDuJour } from './dates';
import { ANNEXES, TABLES_ANNEXES } from './annexes';
import { MODES_REGLEMENT } from './modesReglement';
import { versNombre } from './nombres';
import type { DefinitionChamp, DefinitionIndicateur, DefinitionModule, Fiche, IdentiteApplication } from './types';

export const IDENTITE: IdentiteApplication = {
  nom: 'KORVAL Santelia Pro',
  finalite:
    'KORVAL Santelia Pro est le logiciel professionnel de gestion hors ligne du cabinet médical et du centre de ' +
    'santé de quartier en zone franc CFA et en République démocratique du Congo : dossiers patients, ' +
    'consultations et ordonnances, rendez-vous, pharmacie et consommables, facturation et caisse médicale.',
  identifiantPaquet: 'com.korval.santelia',
  prefixeProduit: 'SNT',
  version: '1.2.1',
};

export const TEXTE_DEMONSTRATION = "Fiche de démonstration KORVAL prête à l'emploi.";

/** "{prefix}-{year}-{nnnn}": nnnn are the last four digits of the millisecond clock. */
export function numeroAutomatique(prefixe: string, maintenant: Date): string {
  const nnnn = String(maintenant.getTime() % 10000).padStart(4, '0');
  return `${prefixe}-${maintenant.getFullYear()}-${nnnn}`;
}

const numero = (prefixe: string) => (maintenant: Date) => numeroAutomatique(prefixe, maintenant);
const aujourdHui = (maintenant: Date) => dateDuJour(maintenant);

const compterStatut = (statut: string) => (fiches: readonly Fiche[]) =>
  fiches.filter((f) => f.statut === statut).length;
const compterTout = (fiches: readonly Fiche[]) => fiches.length;
const sommeHorsAnnulees = (cle: string) => (fiches: readonly Fiche[]) =>
  fiches.reduce((total, f) => (f.statut === 'Annulée' ? total : total + versNombre(f[cle])), 0);

const texte = (cle: string, libelle: string, extra: Partial<DefinitionChamp> = {}): DefinitionChamp => ({
  cle,
  libelle,
  type: 'texte',
  ...extra,
});
const oblig = { obligatoire: true, court: true } as const;

const MODULE1: DefinitionModule = {
  id: 'module1',
  nom: 'Patients et dossiers',
  nomCourt: 'Patients',
  icone: 'client',
  table: 'patients_dossiers',
  objetCentral: 'Dossier patient',
  champs: [
    texte('numero_dossier', 'N° de dossier', { ...oblig, auto: numero('DOS') }),
    texte('nom_complet', 'Nom et prénoms du patient', { obligatoire: true }),
    // No default: a patient born today is wrong data that nobody would notice.
    { cle: 'date_naissance', libelle: 'Date de naissance', type: 'date', court: true, videParDefaut: true },
    { cle: 'sexe', libelle: 'Sexe', type: 'select', court: true, options: ['Féminin', 'Masculin'] },
    texte('telephone', 'Téléphone WhatsApp', oblig),
    {
      cle: 'groupe_sanguin',
      libelle: 'Groupe sanguin',
      type: 'select',
      court: true,
      options: ['Inconnu', 'O+', 'O-', 'A+', 'A-', 'B+', 'B-', 'AB+', 'AB-'],
    },
    { cle: 'statut', libelle: 'Statut', type: 'statut', ...oblig, options: ['Actif', 'En suivi', 'Archivé'] },
    { cle: 'antecedents', libelle: 'Allergies et antécédents médicaux', type: 'textarea' },
  ],
  colonnes: ['numero_dossier', 'nom_complet', 'telephone', 'groupe_sanguin', 'sexe', 'statut'],
  triDefaut: { colonne: 'numero_dossier', sens: 'desc' },
  indicateurs: [
    { libelle: 'Patients (Actif)', formule: compterStatut('Actif') },
    { libelle: 'Total patients', formule: compterTout },
  ],
  documents: [{ id: 'fiche_patient', nom: 'Fiche patient A4' }],
  exemples: [
    ['DOS-2026-011', 'Nadia Mabiala', 'Féminin', '+242 06 100 00 01', 'Inconnu', 'Actif'],
    ['DOS-2026-021', 'Gildas Moukoko', 'Masculin', '+242 05 100 00 02', 'O+', 'En suivi'],
    ['DOS-2026-031', 'Prisca Samba', 'Féminin', '+242 06 100 00 03', 'O-', 'Archivé'],
  ].map(([numero_dossier, nom_complet, sexe, telephone, groupe_sanguin, statut]) => ({
    numero_dossier,
    nom_complet,
    sexe,
    telephone,
    groupe_sanguin,
    statut,
  })),
};

const MODULE2: DefinitionModule = {
  id: 'module2',
  nom: 'Consultations et ordonnances',
  nomCourt: 'Consult.',
  icone: 'document',
  table: 'consultations_medicales',
  objetCentral: 'Consultation',
  champs: [
    texte('numero_consult', 'N° consultation', { ...oblig, auto: numero('CON') }),
    { cle: 'date_consult', libelle: 'Date', type: 'date', ...oblig, auto: aujourdHui },
    texte('patient_nom', 'Patient', { obligatoire: true, reference: 'patients_dossiers' }),
    texte('praticien', 'Médecin / Praticien', oblig),
    texte('constantes', 'Constantes (T°, TA, Poids)', { court: true }),
    texte('motif_consult', 'Motif de consultation', { obligatoire: true }),
    texte('diagnostic', 'Diagnostic retenu', { obligatoire: true }),
    {
      cle: 'statut',
      libelle: 'Statut',
      type: 'statut',
      ...oblig,
      options: ['Terminée', 'En cours', 'Contrôle prévu'],
    },
    { cle: 'prescription', libelle: 'Ordonnance et posologie', type: 'textarea' },
  ],
  champsCaches: ['patient_id', 'rappel_le'],
  colonnes: ['numero_consult', 'date_consult', 'patient_nom', 'motif_consult', 'diagnostic', 'statut'],
  triDefaut: { colonne: 'numero_consult', sens: 'desc' },
  indicateurs: [
    { libelle: 'Consult. (Terminée)', formule: compterStatut('Terminée') },
    { libelle: 'Total consult.', formule: compterTout },
  ],
  documents: [{ id: 'ordonnance_a4', nom: 'Ordonnance médicale A4' }],
  exemples: [
    [
      'CON-2026-011',
      'Nadia Mabiala',
      'Dr. Hervé Itoua',
      '38.2°C · TA 12/8 · 68 kg',
      'Consultation générale',
      'Paludisme simple confirmé',
      'Terminée',
    ],
    [
      'CON-2026-021',
      'Gildas Moukoko',
      'Dr. Mireille Oba',
      '36.8°C · TA 14/9 · 74 kg',
      'Suivi tension & diabète',
      'Hypertension artérielle suivie',
      'En cours',
    ],
    [
      'CON-2026-031',
      'Prisca Samba',
      'Dr. Hervé Itoua',
      '37.1°C · TA 11/7 · 59 kg',
      'Bilan complet & soins',
      'Infection ORL bénigne',
      'Contrôle prévu',
    ],
  ].map(([numero_consult, patient_nom, praticien, constantes, motif_consult, diagnostic, statut]) => ({
    numero_consult,
    patient_nom,
    praticien,
    constantes,
    motif_consult,
    diagnostic,
    statut,
  })),
};

const MODULE3: DefinitionModule = {
  id: 'module3',
  nom: 'Rendez-vous et accueil',
  nomCourt: 'RDV',
  icone: 'calendrier',
  table: 'rendez_vous_cabinet',
  objetCentral: 'Rendez-vous',
  champs: [
    texte('reference_rdv', 'Référence', { ...oblig, auto: numero('RDV') }),
    { cle: 'date_rdv', libelle: 'Date du rendez-vous', type: 'date', ...oblig, auto: aujourdHui },
    texte('heure_rdv', 'Heure', oblig),
    texte('patient_nom', 'Patient', { obligatoire: true, reference: 'patients_dossiers' }),
    {
      cle: 'type_acte',
      libelle: 'Type de rendez-vous',
      type: 'select',
      ...oblig,
      options: [
        'Consultation générale',
        'Suivi pédiatrique',
        'Contrôle tension / diabète',
        'Pansement / Soins',
        'Vaccination',
        'Certificat médical',
      ],
    },
    {
      cle: 'statut',
      libelle: 'Statut',
      type: 'statut',
      ...oblig,
      // "Manqué" marks an appointment whose day passed without the patient.
      options: ['En attente', 'Confirmé', 'Terminé', 'Annulée', 'Manqué'],
    },
    { cle: 'observations', libelle: "Notes d'accueil", type: 'textarea' },
  ],
  champsCaches: ['patient_id', 'rappel_le'],
  colonnes: ['reference_rdv', 'date_rdv', 'heure_rdv', 'patient_nom', 'type_acte', 'statut'],
  triDefaut: { colonne: 'reference_rdv', sens: 'desc' },
  indicateurs: [
    { libelle: 'RDV (En attente)', formule: compterStatut('En attente') },
    { libelle: 'Total rdv', formule: compterTout },
  ],
  documents: [{ id: 'planning_rdv', nom: 'Planning des rendez-vous A4' }],
  exemples: [
    ['RDV-2026-011', '08:30', 'Nadia Mabiala', 'Consultation générale', 'En attente'],
    ['RDV-2026-021', '10:15', 'Gildas Moukoko', 'Suivi pédiatrique', 'Confirmé'],
    ['RDV-2026-031', '14:00', 'Prisca Samba', 'Contrôle tension / diabète', 'Terminé'],
  ].map(([reference_rdv, heure_rdv, patient_nom, type_acte, statut]) => ({
    reference_rdv,
    heure_rdv,
    patient_nom,
    type_acte,
    statut,
  })),
};

const valeurStock = (f: Fiche) => Math.max(0, versNombre(f.quantite_stock) * versNombre(f.prix_unitaire));

const MODULE4: DefinitionModule = {
  id: 'module4',
  nom: 'Pharmacie et consommables',
  nomCourt: 'Pharmacie',
  icone: 'inventaire',
  table: 'stock_pharmacie',
  objetCentral: 'Produit médical',
  champs: [
    texte('code_produit', 'Code produit', { ...oblig, auto: numero('PRD') }),
    texte('designation', 'Médicament ou consommable', { obligatoire: true }),
    {
      cle: 'categorie',
      libelle: 'Catégorie',
      type: 'select',
      court: true,
      options: ['Antalgique', 'Antibiotique', 'Antipaludéen', 'Consommable soins', 'Vaccin / Sérum', 'Autre'],
    },
    { cle: 'quantite_stock', libelle: 'Quantité en stock', type: 'entier', ...oblig },
    { cle: 'seuil_alerte', libelle: "Seuil d'alerte", type: 'entier', ...oblig },
    { cle: 'prix_unitaire', libelle: 'Prix unitaire', type: 'montant', ...oblig },
    { cle: 'valeur_stock', libelle: 'Valeur du stock', type: 'calcule', court: true, calcule: valeurStock },
    // No default either: a medicine expiring today is not a sensible starting value.
    { cle: 'date_peremption', libelle: 'Date de péremption', type: 'date', court: true, videParDefaut: true },
    { cle: 'statut', libelle: 'Statut', type: 'statut', ...oblig, options: ['Actif', 'Stock bas', 'Archivé'] },
  ],
  colonnes: ['code_produit', 'designation', 'quantite_stock', 'prix_unitaire', 'valeur_stock', 'statut'],
  triDefaut: { colonne: 'code_produit', sens: 'desc' },
  indicateurs: [
    { libelle: 'Valeur totale du stock', formule: sommeHorsAnnulees('valeur_stock'), estMontant: true },
    {
      libelle: 'Articles en alerte stock',
      formule: (fiches) =>
        fiches.filter((f) => f.statut === 'Stock bas' || versNombre(f.quantite_stock) <= versNombre(f.seuil_alerte))
          .length,
    },
    { libelle: 'Pharmacie (Actif)', formule: compterStatut('Actif') },
    { libelle: 'Total pharmacie', formule: compterTout },
  ],
  documents: [{ id: 'inventaire_pharma', nom: 'Inventaire pharmacie A4' }],
  exemples: (
    [
      ['PRD-2026-011', 'Paracétamol 500 mg (boîte 20)', 'Antalgique', 18, 6, 12500, 'Actif'],
      ['PRD-2026-021', 'Artéméther-Luméfantrine (plaquette)', 'Antibiotique', 4, 6, 18500, 'Stock bas'],
      ['PRD-2026-031', 'Compresses stériles 10x10 (paquet)', 'Antipaludéen', 12, 6, 24000, 'Archivé'],
    ] as const
  ).map(([code_produit, designation, categorie, quantite_stock, seuil_alerte, prix_unitaire, statut]) => ({
    code_produit,
    designation,
    categorie,
    quantite_stock,
    seuil_alerte,
    prix_unitaire,
    statut,
  })),
};

const MODULE5: DefinitionModule = {
  id: 'module5',
  nom: 'Facturation et caisse',
  nomCourt: 'Caisse',
  icone: 'facture',
  table: 'facturation_medicale',
  objetCentral: 'Facture médicale',
  champs: [
    texte('numero_recu', 'N° reçu / facture', { ...oblig, auto: numero('REC') }),
    { cle: 'date_facture', libelle: 'Date', type: 'date', ...oblig, auto: aujourdHui },
    texte('patient_nom', 'Patient', { obligatoire: true, reference: 'patients_dossiers' }),
    texte('acte_facture', 'Acte ou soin facturé', { obligatoire: true }),
    { cle: 'montant_total', libelle: 'Montant total', type: 'montant', ...oblig },
    { cle: 'montant_verse', libelle: 'Montant encaissé', type: 'montant', ...oblig },
    {
      cle: 'reste_a_payer',
      libelle: 'Reste à payer',
      type: 'calcule',
      court: true,
      calcule: (f) => Math.max(0, versNombre(f.montant_total) - versNombre(f.montant_verse)),
    },
    {
      cle: 'mode_reglement',
      libelle: 'Mode de règlement',
      type: 'select',
      court: true,
      options: MODES_REGLEMENT,
    },
    { cle: 'statut', libelle: 'Statut', type: 'statut', ...oblig, options: ['Payée', 'En attente', 'Annulée'] },
    { cle: 'observations', libelle: 'Observations', type: 'textarea' },
  ],
  champsCaches: ['patient_id'],
  colonnes: ['numero_recu', 'date_facture', 'patient_nom', 'montant_total', 'reste_a_payer', 'statut'],
  triDefaut: { colonne: 'numero_recu', sens: 'desc' },
  indicateurs: [
    { libelle: 'Total montant total', formule: sommeHorsAnnulees('montant_total'), estMontant: true },
    { libelle: 'Reste à recouvrer', formule: sommeHorsAnnulees('reste_a_payer'), estMontant: true },
    { libelle: 'Caisse (Payée)', formule: compterStatut('Payée') },
    { libelle: 'Total caisse', formule: compterTout },
  ],
  documents: [{ id: 'recu_medical', nom: "Reçu d'honoraires A4" }],
  exemples: (
    [
      ['REC-2026-011', 'Nadia Mabiala', 'Consultation générale', 45000, 45000, 'Espèces', 'Payée'],
      ['REC-2026-021', 'Gildas Moukoko', 'Suivi tension & diabète', 30000, 20000, 'MTN Mobile Money', 'En attente'],
      ['REC-2026-031', 'Prisca Samba', 'Bilan complet & soins', 65000, 65000, 'Airtel Money', 'Annulée'],
    ] as const
  ).map(([numero_recu, patient_nom, acte_facture, montant_total, montant_verse, mode_reglement, statut]) => ({
    numero_recu,
    patient_nom,
    acte_facture,
    montant_total,
    montant_verse,
    mode_reglement,
    statut,
  })),
};

export const MODULES: readonly DefinitionModule[] = [MODULE1, MODULE2, MODULE3, MODULE4, MODULE5];

/** Every module table name, in catalogue order. */
export const TABLES_MODULES: readonly string[] = MODULES.map((m) => m.table);

/** Lookup by id; an unknown id falls back to the first module. */
export function moduleParId(id: string | undefined): DefinitionModule {
  return MODULES.find((m) => m.id === id) ?? MODULE1;
}

export function moduleParTable(table: string | undefined): DefinitionModule | undefined {
  return MODULES.find((m) => m.table === table);
}

export function estTableModule(table: unknown): table is string {
  return typeof table === 'string' && TABLES_MODULES.includes(table);
}

/** Every table of records with the envelope, modules first then the payments and closes:
 *  what backups, packages and the LAN snapshot carry. */
export const DEFINITIONS_FICHES: readonly DefinitionModule[] = [...MODULES, ...ANNEXES];
export const TABLES_FICHES: readonly string[] = DEFINITIONS_FICHES.map((m) => m.table);

export function estTableFiches(table: unknown): table is string {
  return typeof table === 'string' && TABLES_FICHES.includes(table);
}

/** A module or an annex table's definition. */
export function definitionParTable(table: string | undefined): DefinitionModule | undefined {
  return DEFINITIONS_FICHES.find((m) => m.table === table);
}

export { TABLES_ANNEXES };

/** Default values of a new record, field by field in form order. */
export function valeursParDefaut(module: DefinitionModule, maintenant: Date = new Date()): Fiche {
  const fiche: Fiche = {};
  for (const champ of module.champs) {
    if (champ.auto) fiche[champ.cle] = champ.auto(maintenant);
    else if (champ.type === 'date' && !champ.videParDefaut) fiche[champ.cle] = dateDuJour(maintenant);
    else if ((champ.type === 'select' || champ.type === 'statut') && champ.options?.length)
      fiche[champ.cle] = champ.options[0];
    else fiche[champ.cle] = '';
  }
  return appliquerCalculs(module, fiche);
}

/** Recomputes every `calcule` field of the record (a new object; the input is left alone). */
export function appliquerCalculs(module: DefinitionModule, fiche: Fiche): Fiche {
  const resultat: Fiche = { ...fiche };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat;
}

/**
 * The example records of a module as the store loads them: every date field holds the given
 * day, every textarea the demonstration text, computed fields computed.
 */
export function exemplesDuModule(module: DefinitionModule, jour: string): Fiche[] {
  return module.exemples.map((exemple) => {
    const fiche: Fiche = { ...exemple };
    for (const champ of module.champs) {
      if (champ.type === 'date') fiche[champ.cle] = jour;
      if (champ.type === 'textarea') fiche[champ.cle] = TEXTE_DEMONSTRATION;
    }
    return appliquerCalculs(module, fiche);
  });
}

export function champParCle(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

export type { DefinitionChamp, DefinitionIndicateur, DefinitionModule, Fiche };
