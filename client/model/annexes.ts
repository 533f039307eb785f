// Record tables beside the five modules: the payments of invoices and the cash closes. They
// are not modules (no screen of their own, no count on the dashboard) but their records carry
// the same envelope and travel wherever module records travel: backups, packages, the LAN
// snapshot and phone changes, CSV. A file written before they existed simply lacks them.
import { MODES_REGLEMENT } from './modesReglement';
import type { DefinitionModule } from './types';

export const TABLE_PAIEMENTS = 'paiements_factures';
export const TABLE_CLOTURES = 'clotures_caisse';

export const ANNEXE_PAIEMENTS: DefinitionModule = {
  id: 'paiements',
  nom: 'Paiements reçus',
  nomCourt: 'Paiements',
  icone: 'facture',
  table: TABLE_PAIEMENTS,
  objetCentral: 'Paiement',
  champs: [
    { cle: 'date_paiement', libelle: 'Date du paiement', type: 'date', obligatoire: true, court: true },
    { cle: 'numero_recu', libelle: 'N° reçu / facture', type: 'texte', court: true },
    { cle: 'patient_nom', libelle: 'Patient', type: 'texte' },
    { cle: 'montant', libelle: 'Montant reçu', type: 'montant', obligatoire: true, court: true },
    { cle: 'mode', libelle: 'Mode de règlement', type: 'select', court: true, options: MODES_REGLEMENT },
    { cle: 'reference', libelle: 'Référence de transaction', type: 'texte', court: true },
    { cle: 'observations', libelle: 'Observations', type: 'textarea' },
  ],
  champsCaches: ['facture_id', 'patient_id'],
  colonnes: ['date_paiement', 'numero_recu', 'patient_nom', 'montant', 'mode', 'reference'],
  triDefaut: { colonne: 'date_paiement', sens: 'desc' },
  indicateurs: [],
  documents: [],
  exemples: [],
};

export const ANNEXE_CLOTURES: DefinitionModule = {
  id: 'clotures',
  nom: 'Clôtures de caisse',
  nomCourt: 'Clôtures',
  icone: 'facture',
  table: TABLE_CLOTURES,
  objetCentral: 'Clôture de caisse',
  champs: [
    { cle: 'date_cloture', libelle: 'Journée', type: 'date', obligatoire: true, court: true },
    { cle: 'total_encaisse', libelle: 'Total encaissé', type: 'montant', court: true },
    { cle: 'especes_attendues', libelle: 'Espèces attendues', type: 'montant', court: true },
    { cle: 'especes_comptees', libelle: 'Espèces comptées', type: 'montant', court: true },
    { cle: 'ecart', libelle: 'Écart', type: 'entier', court: true },
    { cle: 'detail_modes', libelle: 'Détail par mode', type: 'textarea' },
    { cle: 'cloture_par', libelle: 'Clôturée par', type: 'texte', court: true },
    { cle: 'observations', libelle: 'Observations', type: 'textarea' },
  ],
  champsCaches: ['nombre_paiements', 'factures_annulees'],
  colonnes: ['date_cloture', 'total_encaisse', 'especes_attendues', 'especes_comptees', 'ecart', 'cloture_par'],
  triDefaut: { colonne: 'date_cloture', sens: 'desc' },
  indicateurs: [],
  documents: [],
  exemples: [],
};

export const ANNEXES: readonly DefinitionModule[] = [ANNEXE_PAIEMENTS, ANNEXE_CLOTURES];
export const TABLES_ANNEXES: readonly string[] = ANNEXES.map((a) => a.table);
