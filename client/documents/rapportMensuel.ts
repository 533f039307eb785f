// The monthly activity report computed from the five tables: consultations by age band and
// sex, new and returning patients, the most frequent diagnoses, appointments, money received
// by mode, stock alerts and expiries. Pure: records, the month and today's date come in, the
// figures go out. Training records, deleted records and cancelled invoices never count.
// The work is a generator that pauses every few hundred records, so the screen can hand the
// event loop back between slices; `calculerRapportMensuel` runs it in one go.
import { moduleParId } from '../model/catalogue';
import { versNombre } from '../model/nombres';
import type { Fiche } from '../model/types';
import { encaissements } from './rapportEncaissements';
import type { Mois } from './rapportPeriode';
import { TABLE_PAIEMENTS } from '../model/annexes';

export { libelleMois, nomMois, periodeDhis2, type Mois } from './rapportPeriode';

export interface DonneesRapport {
  patients: readonly Fiche[];
  consultations: readonly Fiche[];
  rendezVous: readonly Fiche[];
  stock: readonly Fiche[];
  factures: readonly Fiche[];
  /** Payment records; an invoice with none counts as one payment of its amount received. */
  paiements?: readonly Fiche[];
  /** Deletion markers: a record named here is left out even if a copy of it is still around. */
  supprimes?: readonly { table: string; id: string }[];
}

export const BANDES_AGE = [
  { cle: 'moins_1_an', libelle: '< 1 an' },
  { cle: '1_4_ans', libelle: '1–4 ans' },
  { cle: '5_14_ans', libelle: '5–14 ans' },
  { cle: '15_24_ans', libelle: '15–24 ans' },
  { cle: '25_49_ans', libelle: '25–49 ans' },
  { cle: '50_ans_et_plus', libelle: '50 ans et plus' },
  { cle: 'age_non_precise', libelle: 'Non précisé' },
] as const;

export const SEXES = [
  { cle: 'feminin', libelle: 'Féminin' },
  { cle: 'masculin', libelle: 'Masculin' },
  { cle: 'sexe_non_precise', libelle: 'Non précisé' },
] as const;

export type CleBande = (typeof BANDES_AGE)[number]['cle'];
export type CleSexe = (typeof SEXES)[number]['cle'];

export interface ArticleStock {
  designation: string;
  code: string;
  quantite: number;
  seuil: number;
  peremption: string;
}

export interface RapportMensuel {
  periode: Mois;
  /** "JJ/MM/AAAA": the day the stock figures describe (the store keeps no stock history). */
  dateEtatStock: string;
  consultations: { total: number; table: Record<CleBande, Record<CleSexe, number>> };
  patients: { nouveaux: number; revus: number };
  /** The 10 most frequent diagnoses, most frequent first. */
  diagnostics: { libelle: string; nombre: number }[];
  /** Every diagnosis of the month by its compared form (the mapping may name any of them). */
  diagnosticsParCle: Record<string, number>;
  rendezVous: { honores: number; manques: number; annules: number; aVenir: number };
  encaissements: { modes: { mode: string; montant: number; nombre: number }[]; total: number };
  stock: { alerte: ArticleStock[]; perimes: ArticleStock[]; bientotPerimes: ArticleStock[] };
}

export const MODE_NON_PRECISE = 'Non précisé';
export const JOURS_PEREMPTION = 90;
const TRANCHE = 500;

/** Days since 1970-01-01 of a "JJ/MM/AAAA" text that names a real date, else null. */
export function jourDeDate(texte: unknown): number | null {
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(String(texte ?? '').trim());
  if (!m) return null;
  const [j, mo, a] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const t = Date.UTC(a, mo - 1, j);
  const d = new Date(t);
  if (d.getUTCFullYear() !== a || d.getUTCMonth() !== mo - 1 || d.getUTCDate() !== j) return null;
  return t / 86_400_000;
}

const texteDeJour = (jour: number) => {
  const d = new Date(jour * 86_400_000);
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
};

/** First and last day of the month, as day numbers. */
export function bornesMois({ annee, mois }: Mois): { debut: number; fin: number } {
  return { debut: Date.UTC(annee, mois - 1, 1) / 86_400_000, fin: Date.UTC(annee, mois, 0) / 86_400_000 };
}

/** Whole years from birth to the day; a birthday on that very day counts as reached. */
export function ageEnAnnees(naissance: unknown, jour: number): number | null {
  const n = jourDeDate(naissance);
  if (n === null || n > jour) return null;
  const dn = new Date(n * 86_400_000);
  const dj = new Date(jour * 86_400_000);
  let age = dj.getUTCFullYear() - dn.getUTCFullYear();
  const avant =
    dj.getUTCMonth() < dn.getUTCMonth() || (dj.getUTCMonth() === dn.getUTCMonth() && dj.getUTCDate() < dn.getUTCDate());
  if (avant) age -= 1;
  return age;
}

export function bandeAge(age: number | null): CleBande {
  if (age === null) return 'age_non_precise';
  if (age < 1) return 'moins_1_an';
  if (age <= 4) return '1_4_ans';
  if (age <= 14) return '5_14_ans';
  if (age <= 24) return '15_24_ans';
  if (age <= 49) return '25_49_ans';
  return '50_ans_et_plus';
}

export function cleSexe(sexe: unknown): CleSexe {
  if (sexe === 'Féminin') return 'feminin';
  if (sexe === 'Masculin') return 'masculin';
  return 'sexe_non_precise';
}

/** Diagnoses are compared without case, accents or surrounding spaces. */
export function cleDiagnostic(texte: unknown): string {
  return String(texte ?? '')
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLocaleLowerCase('fr')
    .trim();
}

const alerteCatalogue = moduleParId('module4').indicateurs.find((i) => i.libelle === 'Articles en alerte stock')!;

const article = (f: Fiche): ArticleStock => ({
  designation: String(f.designation ?? '').trim(),
  code: String(f.code_produit ?? ''),
  quantite: versNombre(f.quantite_stock),
  seuil: versNombre(f.seuil_alerte),
  peremption: String(f.date_peremption ?? ''),
});

interface Patient {
  naissance?: unknown;
  sexe?: unknown;
  /** Several files under one name that disagree: the field is not known. */
  naissanceConflit?: boolean;
  sexeConflit?: boolean;
}

const tableVide = () =>
  Object.fromEntries(BANDES_AGE.map((b) => [b.cle, Object.fromEntries(SEXES.map((s) => [s.cle, 0]))])) as Record<
    CleBande,
    Record<CleSexe, number>
  >;

const collateur = new Intl.Collator('fr');

/**
 * Yields the number of records processed so far (out of the total it yields first) every few
 * hundred records; returns the report. `aujourdhui` is "JJ/MM/AAAA": it dates the stock
 * figures and decides whether an appointment still planned is missed or still to come.
 */
export function* etapesRapportMensuel(
  donnees: DonneesRapport,
  periode: Mois,
  aujourdhui: string,
): Generator<{ faits: number; total: number }, RapportMensuel> {
  const supprimes = new Set((donnees.supprimes ?? []).map((s) => `${s.table}\u0000${s.id}`));
  const garder = (table: string) => (f: Fiche) =>
    f.est_formation !== true && !(f.id !== undefined && supprimes.has(`${table}\u0000${f.id}`));
  const tables = [
    donnees.patients.filter(garder('patients_dossiers')),
    donnees.consultations.filter(garder('consultations_medicales')),
    donnees.rendezVous.filter(garder('rendez_vous_cabinet')),
    donnees.factures.filter(garder('facturation_medicale')),
    donnees.stock.filter(garder('stock_pharmacie')),
  ] as const;
  const total = tables.reduce((s, t) => s + t.length, 0);
  let faits = 0;
  yield { faits, total };

  const { debut, fin } = bornesMois(periode);
  const jourAujourdhui = jourDeDate(aujourdhui) ?? fin;
  const dansMois = (j: number | null): j is number => j !== null && j >= debut && j <= fin;

  const patients = new Map<string, Patient>();
  const [fichesPatients, consultations, rendezVous, factures, stock] = tables;
  for (const f of fichesPatients) {
    const nom = String(f.nom_complet ?? '').trim();
    if (!nom) continue;
    const connu = patients.get(nom);
    if (!connu) patients.set(nom, { naissance: f.date_naissance, sexe: f.sexe });
    else {
      if (connu.naissance !== f.date_naissance) connu.naissanceConflit = true;
      if (connu.sexe !== f.sexe) connu.sexeConflit = true;
    }
    if (++faits % TRANCHE === 0) yield { faits, total };
  }

  const table = tableVide();
  let totalConsultations = 0;
  const premiere = new Map<string, number>();
  const vusDansMois = new Set<string>();
  const diagnostics = new Map<string, { nombre: number; graphies: Map<string, number> }>();
  for (const f of consultations) {
    const jour = jourDeDate(f.date_consult);
    const nom = String(f.patient_nom ?? '').trim();
    if (jour !== null && nom) premiere.set(nom, Math.min(premiere.get(nom) ?? Infinity, jour));
    if (dansMois(jour)) {
      totalConsultations++;
      const p = patients.get(nom);
      const age = p && !p.naissanceConflit ? ageEnAnnees(p.naissance, jour) : null;
      table[bandeAge(age)][cleSexe(p && !p.sexeConflit ? p.sexe : undefined)]++;
      if (nom) vusDansMois.add(nom);
      const cle = cleDiagnostic(f.diagnostic);
      if (cle) {
        const d = diagnostics.get(cle) ?? { nombre: 0, graphies: new Map<string, number>() };
        const graphie = String(f.diagnostic).trim();
        d.nombre++;
        d.graphies.set(graphie, (d.graphies.get(graphie) ?? 0) + 1);
        diagnostics.set(cle, d);
      }
    }
    if (++faits % TRANCHE === 0) yield { faits, total };
  }
  let nouveaux = 0;
  for (const nom of vusDansMois) if ((premiere.get(nom) ?? Infinity) >= debut) nouveaux++;

  const rdv = { honores: 0, manques: 0, annules: 0, aVenir: 0 };
  for (const f of rendezVous) {
    const jour = jourDeDate(f.date_rdv);
    if (dansMois(jour)) {
      if (f.statut === 'Terminé') rdv.honores++;
      else if (f.statut === 'Annulée') rdv.annules++;
      else if (f.statut === 'Manqué' || jour < jourAujourdhui) rdv.manques++;
      else rdv.aVenir++;
    }
    if (++faits % TRANCHE === 0) yield { faits, total };
  }

  const modes = new Map<string, { montant: number; nombre: number }>();
  const paiements = (donnees.paiements ?? []).filter(garder(TABLE_PAIEMENTS));
  for (const e of encaissements(factures, paiements)) {
    if (dansMois(jourDeDate(e.date))) {
      const mode = e.mode || MODE_NON_PRECISE;
      const m = modes.get(mode) ?? { montant: 0, nombre: 0 };
      m.montant += e.montant;
      m.nombre++;
      modes.set(mode, m);
    }
  }
  faits += factures.length;
  yield { faits, total };

  const limite = fin + JOURS_PEREMPTION;
  const alerte: ArticleStock[] = [];
  const perimes: ArticleStock[] = [];
  const bientotPerimes: ArticleStock[] = [];
  for (const f of stock) {
    if (alerteCatalogue.formule([f]) > 0) alerte.push(article(f));
    const jour = jourDeDate(f.date_peremption);
    if (jour !== null && jour <= fin) perimes.push(article(f));
    else if (jour !== null && jour <= limite) bientotPerimes.push(article(f));
    if (++faits % TRANCHE === 0) yield { faits, total };
  }
  const parPeremption = (a: ArticleStock, b: ArticleStock) =>
    (jourDeDate(a.peremption) ?? 0) - (jourDeDate(b.peremption) ?? 0) ||
    collateur.compare(a.designation, b.designation);

  const ordreModes = moduleParId('module5').champs.find((c) => c.cle === 'mode_reglement')?.options ?? [];
  const rang = (mode: string) => {
    const i = ordreModes.indexOf(mode);
    return i < 0 ? (mode === MODE_NON_PRECISE ? ordreModes.length + 1 : ordreModes.length) : i;
  };
  const listeModes = [...modes]
    .map(([mode, m]) => ({ mode, ...m }))
    .sort((a, b) => rang(a.mode) - rang(b.mode) || collateur.compare(a.mode, b.mode));

  yield { faits: total, total };
  return {
    periode,
    dateEtatStock: texteDeJour(jourAujourdhui),
    consultations: { total: totalConsultations, table },
    patients: { nouveaux, revus: vusDansMois.size - nouveaux },
    diagnostics: [...diagnostics.values()]
      .map((d) => ({
        // The spelling used most often names the diagnosis; the first one met on a tie.
        libelle: [...d.graphies].reduce((a, b) => (b[1] > a[1] ? b : a))[0],
        nombre: d.nombre,
      }))
      .sort((a, b) => b.nombre - a.nombre || collateur.compare(a.libelle, b.libelle))
      .slice(0, 10),
    diagnosticsParCle: Object.fromEntries([...diagnostics].map(([cle, d]) => [cle, d.nombre])),
    rendezVous: rdv,
    encaissements: { modes: listeModes, total: listeModes.reduce((s, m) => s + m.montant, 0) },
    stock: {
      alerte: alerte.sort((a, b) => collateur.compare(a.designation, b.designation)),
      perimes: perimes.sort(parPeremption),
      bientotPerimes: bientotPerimes.sort(parPeremption),
    },
  };
}

/** The whole computation at once (tests, small clinics). */
export function calculerRapportMensuel(donnees: DonneesRapport, periode: Mois, aujourdhui: string): RapportMensuel {
  const etapes = etapesRapportMensuel(donnees, periode, aujourdhui);
  for (;;) {
    const r = etapes.next();
    if (r.done) return r.value;
  }
}
