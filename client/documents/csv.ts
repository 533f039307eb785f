// CSV of a module list: the export (UTF-8 with BOM, CRLF, ";" and quoting, labels as headings,
// raw stored values) and the import (headings matched by key or label in any case, numbers
// read the French way, generated and computed fields filled, rows saved one by one through
// the module screen's save). The whole file is read and converted before the first save, so
// a file that cannot be read saves nothing; rows are then saved in file order.
import { dateDuJour } from '../model/dates';
import { chronometreMs } from '../platform/minuterie';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../model/types';
import { citerChampCsv, lireTexteCsv, retirerNeutralisation } from './csvLecture';
import { enregistrerFichier, type ResultatEnregistrement } from './enregistrerFichier';

export { citerChampCsv, decouperLigneCsv } from './csvLecture';

export const BOM = '\uFEFF';
export const TYPE_CSV = 'text/csv;charset=utf-8';
/** More rows than this in one file are refused before anything is saved. */
export const MAX_LIGNES_IMPORT_CSV = 20000;

export const MSG_ROLE_LECTEUR_CSV = 'Rôle Lecteur : import CSV refusé.';
export const MSG_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MSG_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";
export const msgCsvImporte = (n: number) => `${n} ligne(s) importée(s) depuis le fichier CSV.`;
export const msgCsvTropGrand = (n: number) =>
  `Le fichier CSV contient ${n} lignes de données : l'import est limité à ${MAX_LIGNES_IMPORT_CSV} lignes par fichier. Découpez-le en plusieurs fichiers ; aucune ligne n'a été importée.`;
export const msgCsvSeparateurs = (ligne: number) =>
  `Le fichier CSV mélange les séparateurs « ; » et « , » (ligne ${ligne}) : aucune ligne n'a été importée.`;
export const msgCsvGuillemets = (ligne: number) =>
  `Le fichier CSV a des guillemets ouverts ligne ${ligne} et jamais refermés : aucune ligne n'a été importée.`;
export const msgCsvInterrompu = (n: number) =>
  `Import CSV interrompu par une erreur : ${n} ligne(s) importée(s) depuis le fichier CSV avant l'arrêt.`;

export function texteCsv(module: DefinitionModule, fiches: readonly Fiche[]): string {
  const lignes = [module.champs.map((c) => citerChampCsv(c.libelle)).join(';')];
  for (const f of fiches) lignes.push(module.champs.map((c) => citerChampCsv(f[c.cle])).join(';'));
  return BOM + lignes.join('\r\n');
}

export function nomFichierCsv(moduleId: string, maintenant: Date = new Date()): string {
  return `${moduleId}-${dateDuJour(maintenant).replace(/\//g, '-')}.csv`;
}

function utf8VersBase64(texte: string): string {
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire);
}

/** Writes the given records (the visible list) and delivers the file; nothing for an empty list. */
export async function exporterCsv(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  enregistrer: typeof enregistrerFichier = enregistrerFichier,
  maintenant: Date = new Date(),
): Promise<{ ok: boolean; message: string } | null> {
  if (!fiches.length) return null;
  const r: ResultatEnregistrement = await enregistrer(
    nomFichierCsv(module.id, maintenant),
    TYPE_CSV,
    utf8VersBase64(texteCsv(module, fiches)),
    false,
  );
  return { ok: r.ok, message: r.ok ? `${fiches.length} ligne(s) CSV exportée(s). ${r.message}` : r.message };
}

const NUMERIQUES = ['entier', 'decimal', 'montant'];

/** "12 500,75" → 12500.75; anything that is not a finite number → 0. */
export function lireNombreCsv(cellule: string): number {
  const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

export type AnalyseCsv = { ok: true; fiches: Fiche[] } | { ok: false; message: string };

/**
 * Reads the file's bytes into new records (not saved). Each row's generators see their own
 * instant, one millisecond apart, so numbers generated within one import stay distinct.
 */
export function analyserCsv(module: DefinitionModule, octets: Uint8Array, maintenant: Date = new Date()): AnalyseCsv {
  let texte: string;
  try {
    texte = new TextDecoder('utf-8', { fatal: true }).decode(octets);
  } catch {
    return { ok: false, message: MSG_CSV_ILLISIBLE };
  }
  if (texte.startsWith(BOM)) texte = texte.slice(1);
  const lecture = lireTexteCsv(texte);
  if (!lecture.ok) return { ok: false, message: msgCsvGuillemets(lecture.ligne) };
  const [enTete, ...lignes] = lecture.enregistrements;
  if (!enTete || lignes.length < 1) return { ok: false, message: MSG_CSV_VIDE };
  if (lignes.length > MAX_LIGNES_IMPORT_CSV) return { ok: false, message: msgCsvTropGrand(lignes.length) };
  const entetes = enTete.cellules;
  const correspondances = new Map<string, { champ: DefinitionChamp; colonne: number }>();
  entetes.forEach((entete, colonne) => {
    const e = entete.toLowerCase();
    const champ = module.champs.find((c) => c.cle.toLowerCase() === e || c.libelle.toLowerCase() === e);
    // A later column naming the same field wins.
    if (champ) correspondances.set(champ.cle, { champ, colonne });
  });
  // No heading names a field: every row would be a record of generated values only.
  if (!correspondances.size) return { ok: false, message: MSG_CSV_ILLISIBLE };
  const base = maintenant.getTime();
  const fiches: Fiche[] = [];
  for (const [i, { cellules: brutes, ligne, autreSeparateur }] of lignes.entries()) {
    // One cell where the heading has several, and the other separator outside quotes: a file
    // written with both separators, which no reading would get right.
    if (entetes.length > 1 && brutes.length === 1 && autreSeparateur)
      return { ok: false, message: msgCsvSeparateurs(ligne) };
    const cellules = brutes.map(retirerNeutralisation);
    const fiche: Fiche = { est_exemple: false };
    for (const { champ, colonne } of correspondances.values()) {
      const cellule = cellules[colonne];
      if (cellule === undefined) continue;
      fiche[champ.cle] = NUMERIQUES.includes(champ.type) ? lireNombreCsv(cellule) : cellule;
    }
    const instant = new Date(base + i);
    for (const champ of module.champs) {
      if (champ.type === 'calcule' && champ.calcule) fiche[champ.cle] = champ.calcule(fiche);
      else if (champ.auto && (fiche[champ.cle] === undefined || fiche[champ.cle] === null || fiche[champ.cle] === ''))
        fiche[champ.cle] = champ.auto(instant);
    }
    fiches.push(fiche);
  }
  return { ok: true, fiches };
}

export interface OptionsImportCsv {
  peutEcrire: boolean;
  /** The module screen's save of a new record; true when saved (or queued offline). */
  enregistrer: (fiche: Fiche) => Promise<boolean>;
  /** Rows done so far and total, after each row. */
  progression?: (faits: number, total: number) => void;
  /** Lets the page draw between rows (the browser's next task); none in tests. */
  respirer?: () => Promise<void>;
  maintenant?: Date;
}

export interface ResultatImportCsv {
  ok: boolean;
  importees: number;
  message: string;
}

const respirerParDefaut = () => new Promise<void>((ok) => setTimeout(ok, 0));

/** Reads the file into new records, nothing saved; a reader's role is refused first. */
export async function lireImportCsv(
  module: DefinitionModule,
  fichier: Blob,
  options: Pick<OptionsImportCsv, 'peutEcrire' | 'maintenant'>,
): Promise<AnalyseCsv> {
  if (!options.peutEcrire) return { ok: false, message: MSG_ROLE_LECTEUR_CSV };
  try {
    return analyserCsv(module, new Uint8Array(await fichier.arrayBuffer()), options.maintenant);
  } catch {
    return { ok: false, message: MSG_CSV_ILLISIBLE };
  }
}

/** Reads the file and saves every row as a new record. */
export async function importerCsv(
  module: DefinitionModule,
  fichier: Blob,
  options: OptionsImportCsv,
): Promise<ResultatImportCsv> {
  const analyse = await lireImportCsv(module, fichier, options);
  if (!analyse.ok) return { ok: false, importees: 0, message: analyse.message };
  return enregistrerFichesCsv(analyse.fiches, options);
}

/** Saves the rows in order, with progress; an exception stops and keeps the count. */
export async function enregistrerFichesCsv(
  fiches: readonly Fiche[],
  options: Omit<OptionsImportCsv, 'peutEcrire' | 'maintenant'>,
): Promise<ResultatImportCsv> {
  const total = fiches.length;
  const respirer = options.respirer ?? respirerParDefaut;
  let importees = 0;
  let derniere = chronometreMs();
  for (const [i, fiche] of fiches.entries()) {
    try {
      if (await options.enregistrer(fiche)) importees++;
    } catch {
      return { ok: false, importees, message: msgCsvInterrompu(importees) };
    }
    options.progression?.(i + 1, total);
    // Saves already yield at each await; a pause every ~50 ms lets the page paint the progress.
    if (chronometreMs() - derniere > 50) {
      await respirer();
      derniere = chronometreMs();
    }
  }
  return { ok: true, importees, message: msgCsvImporte(importees) };
}
