// The report's figures as named indicators: the keys the CSV carries and the DHIS2 mapping
// names. The list is fixed by the age bands, the sexes and the payment modes of the catalogue;
// a diagnosis is named "diagnostic:{texte}" (compared as the report compares diagnoses).
import { moduleParId } from '../model/catalogue';
import { BANDES_AGE, cleDiagnostic, MODE_NON_PRECISE, SEXES, type RapportMensuel } from './rapportMensuel';

export interface Indicateur {
  cle: string;
  libelle: string;
}

export const PREFIXE_DIAGNOSTIC = 'diagnostic:';

/** "Prise en charge / Assurance" → "prise_en_charge_assurance" */
export function cleDeTexte(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
}

const modesCatalogue = () => [
  ...(moduleParId('module5').champs.find((c) => c.cle === 'mode_reglement')?.options ?? []),
  MODE_NON_PRECISE,
];

/** Every fixed indicator, in the report's order. */
export function listeIndicateurs(): Indicateur[] {
  return [
    { cle: 'consultations_total', libelle: 'Consultations (total)' },
    ...BANDES_AGE.flatMap((b) =>
      SEXES.map((s) => ({
        cle: `consultations_${b.cle}_${s.cle}`,
        libelle: `Consultations ${b.libelle === 'Non précisé' ? 'âge non précisé' : b.libelle} — ${
          s.libelle === 'Non précisé' ? 'sexe non précisé' : s.libelle
        }`,
      })),
    ),
    { cle: 'patients_nouveaux', libelle: 'Nouveaux patients' },
    { cle: 'patients_revus', libelle: 'Patients revus' },
    { cle: 'rdv_honores', libelle: 'Rendez-vous honorés' },
    { cle: 'rdv_manques', libelle: 'Rendez-vous manqués' },
    { cle: 'rdv_annules', libelle: 'Rendez-vous annulés' },
    { cle: 'encaissements_total', libelle: 'Encaissements (total)' },
    ...modesCatalogue().map((m) => ({ cle: `encaissements_${cleDeTexte(m)}`, libelle: `Encaissements — ${m}` })),
    { cle: 'stock_alerte', libelle: 'Articles en alerte stock' },
    { cle: 'stock_perimes', libelle: 'Articles périmés' },
    { cle: 'stock_peremption_90_jours', libelle: 'Articles périmant sous 90 jours' },
  ];
}

export function estIndicateurConnu(cle: string): boolean {
  if (cle.startsWith(PREFIXE_DIAGNOSTIC)) return cleDiagnostic(cle.slice(PREFIXE_DIAGNOSTIC.length)) !== '';
  return listeIndicateurs().some((i) => i.cle === cle);
}

/** The value of every fixed indicator for a report (money in whole currency units). */
export function valeursIndicateurs(r: RapportMensuel): Record<string, number> {
  const v: Record<string, number> = { consultations_total: r.consultations.total };
  for (const b of BANDES_AGE)
    for (const s of SEXES) v[`consultations_${b.cle}_${s.cle}`] = r.consultations.table[b.cle][s.cle];
  v.patients_nouveaux = r.patients.nouveaux;
  v.patients_revus = r.patients.revus;
  v.rdv_honores = r.rendezVous.honores;
  v.rdv_manques = r.rendezVous.manques;
  v.rdv_annules = r.rendezVous.annules;
  v.encaissements_total = r.encaissements.total;
  for (const m of modesCatalogue()) v[`encaissements_${cleDeTexte(m)}`] = 0;
  // A mode the catalogue does not list still counts in the total; it has no indicator of its own.
  for (const m of r.encaissements.modes) {
    const cle = `encaissements_${cleDeTexte(m.mode)}`;
    if (cle in v) v[cle] = m.montant;
  }
  v.stock_alerte = r.stock.alerte.length;
  v.stock_perimes = r.stock.perimes.length;
  v.stock_peremption_90_jours = r.stock.bientotPerimes.length;
  return v;
}

/** Value of any indicator key, diagnoses included (0 for a diagnosis absent this month). */
export function valeurIndicateur(r: RapportMensuel, valeurs: Record<string, number>, cle: string): number | undefined {
  if (cle.startsWith(PREFIXE_DIAGNOSTIC))
    return r.diagnosticsParCle[cleDiagnostic(cle.slice(PREFIXE_DIAGNOSTIC.length))] ?? 0;
  return valeurs[cle];
}
