// DocumentA4: one tabular A4 document (header, title, table, signature block) that the PDF
// writer, the print page and the viewer all lay out. Built here from the open module: the
// sheet of one record, a list of records, or the blank entry form. Pure: no storage, no clock
// except the date passed in.
import { champParCle } from '../model/catalogue';
import { estColonneMontant, texteCellule } from '../model/colonnes';
import { dateDuJour } from '../model/dates';
import { formaterMontant, versNombre } from '../model/nombres';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../model/types';
import { maintenant } from '../platform/horloge';
import type { Structure } from '../store';
import {
  LIGNE_ENTETE,
  reglagesParDefaut,
  resoudreAlignement,
  type AlignementCellule,
  type AlignementH,
  type Densite,
  type ReglagesAlignement,
} from './alignement';
import { geometrieA4, type Orientation, type TypeDocument } from './orientation';

export interface DocumentA4 {
  titre: string;
  reference?: string;
  dateDocument: string;
  structure: Structure;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementH[];
  alignementsEntetes?: AlignementCellule[];
  alignementsCellules?: AlignementCellule[][];
  densiteTableau?: Densite;
  largeursColonnes?: string[];
  /** Least height of a body row, in points (room to write by hand on a blank form). */
  hauteurLigneMinPt?: number;
  signable: boolean;
  orientation: Orientation;
}

/** 8 mm and a little more: a handwritten line of a blank form, in points. */
export const HAUTEUR_LIGNE_VIERGE_PT = 24;

export interface ContexteDocument {
  module: DefinitionModule;
  structure: Structure;
  /** The module's alignment settings (lists only). */
  reglages?: ReglagesAlignement;
  /** Date of the document; today when absent. */
  dateDocument?: string;
}

const texteValeur = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/** A value of the record sheet: money-formatted, else trimmed text, "—" when empty. */
export function texteFiche(champ: DefinitionChamp, valeur: unknown, devise: string): string {
  if (estColonneMontant(champ)) return formaterMontant(valeur, devise);
  const t = texteValeur(valeur).trim();
  return t || '—';
}

/** The record's value in the module's first list column, else the first 8 characters of its id. */
export function referenceFiche(module: DefinitionModule, fiche: Fiche): string {
  const v = fiche[module.colonnes[0] ?? ''];
  if (v !== undefined && v !== null && String(v) !== '') return String(v);
  return String(fiche.id ?? '').slice(0, 8);
}

function documentFiche(
  ctx: ContexteDocument,
  fiche: Fiche,
  titre: string,
  orientation: Orientation,
  signable: boolean,
): DocumentA4 {
  const devise = ctx.structure.devise || 'FCFA';
  const paires = ctx.module.champs.map((c) => [c.libelle, texteFiche(c, fiche[c.cle], devise)] as const);
  let entetes: string[];
  let lignes: string[][];
  let largeurs: string[];
  if (orientation === 'landscape') {
    const k = Math.ceil(paires.length / 2);
    entetes = ['Rubrique', 'Information', 'Rubrique', 'Information'];
    largeurs = ['19%', '31%', '19%', '31%'];
    lignes = [];
    for (const [i, gauche] of paires.slice(0, k).entries()) {
      const droite = paires[i + k];
      lignes.push([...gauche, ...(droite ? droite : ['', ''])]);
    }
  } else {
    entetes = ['Rubrique', 'Information enregistrée'];
    largeurs = ['34%', '66%'];
    lignes = paires.map((p) => [...p]);
  }
  return {
    titre,
    reference: referenceFiche(ctx.module, fiche),
    dateDocument: ctx.dateDocument ?? dateDuJour(),
    structure: ctx.structure,
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    largeursColonnes: largeurs,
    signable,
    orientation,
  };
}

/** Columns of a list document: list columns, then (landscape) further non-textarea fields. */
export function colonnesListe(module: DefinitionModule, orientation: Orientation): string[] {
  const max = geometrieA4(orientation).maxColonnes;
  const cles = [...module.colonnes];
  if (orientation === 'landscape') {
    for (const c of module.champs) {
      if (cles.length >= max) break;
      if (c.type !== 'textarea' && !cles.includes(c.cle)) cles.push(c.cle);
    }
  }
  return cles.slice(0, max);
}

function documentListe(
  ctx: ContexteDocument,
  fiches: readonly Fiche[],
  titre: string,
  orientation: Orientation,
  signable: boolean,
): DocumentA4 {
  const { module } = ctx;
  const devise = ctx.structure.devise || 'FCFA';
  const reglages = ctx.reglages ?? reglagesParDefaut();
  const cles = colonnesListe(module, orientation);
  const champs = cles.map((k) => champParCle(module, k));
  const type = (i: number) => champs[i]?.type ?? 'texte';
  const alignementsEntetes = cles.map((k, i) => resoudreAlignement(reglages, LIGNE_ENTETE, k, type(i)));
  const doc: DocumentA4 = {
    titre,
    dateDocument: ctx.dateDocument ?? dateDuJour(),
    structure: ctx.structure,
    entetes: cles.map((k, i) => champs[i]?.libelle ?? k),
    lignes: fiches.map((f) => cles.map((k, i) => texteCellule(champs[i], f[k], devise))),
    alignements: alignementsEntetes.map((a) => a.h),
    alignementsEntetes,
    alignementsCellules: fiches.map((f) =>
      cles.map((k, i) => resoudreAlignement(reglages, String(f.id ?? ''), k, type(i))),
    ),
    densiteTableau: reglages.densiteGlobale,
    signable,
    orientation,
  };
  if (champs.some(estColonneMontant) && fiches.length > 1) {
    doc.ligneTotaux = cles.map((k, i) => {
      if (estColonneMontant(champs[i]))
        return formaterMontant(
          fiches.reduce((s, f) => s + versNombre(f[k]), 0),
          devise,
        );
      return i === 0 ? `TOTAL (${fiches.length})` : '';
    });
    // The first cell always names the count, even when the first column is an amount.
    doc.ligneTotaux[0] = `TOTAL (${fiches.length})`;
  }
  const [seule] = fiches;
  if (fiches.length === 1 && seule) doc.reference = referenceFiche(module, seule);
  return doc;
}

/**
 * The document of the open module: type "fiche" with exactly one record gives the record
 * sheet, anything else a list.
 */
export function construireDocumentModule(
  ctx: ContexteDocument,
  fiches: readonly Fiche[],
  titre: string,
  orientation: Orientation,
  type: TypeDocument,
  signable = true,
): DocumentA4 {
  const [seule] = fiches;
  if (type === 'fiche' && fiches.length === 1 && seule) return documentFiche(ctx, seule, titre, orientation, signable);
  return documentListe(ctx, fiches, titre, orientation, signable);
}

/** The blank entry form of a module (not signable, left-aligned, equal widths). */
export function construireFicheVierge(ctx: ContexteDocument, orientation: Orientation): DocumentA4 {
  const geo = geometrieA4(orientation);
  const champs = ctx.module.champs.filter((c) => c.type !== 'calcule').slice(0, geo.maxChampsVierge);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const n = orientation === 'landscape' ? 10 : 12;
  const lignes = Array.from({ length: n }, (_, i) => [String(i + 1), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${ctx.module.nom}`,
    dateDocument: ctx.dateDocument ?? dateDuJour(),
    structure: ctx.structure,
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    hauteurLigneMinPt: HAUTEUR_LIGNE_VIERGE_PT,
    signable: false,
    orientation,
  };
}

/** "{moduleId}-{orientation}-{ms}.pdf" for sheets and lists. */
export function nomFichierDocument(
  moduleId: string,
  orientation: Orientation,
  ms: number = maintenant().getTime(),
): string {
  return `${moduleId}-${orientation}-${ms}.pdf`;
}

export function nomFichierVierge(moduleId: string, orientation: Orientation): string {
  return `fiche-vierge-${moduleId}-${orientation}.pdf`;
}

/** Titles of the module screen's documents. */
export const titreApercuListe = (module: DefinitionModule) => `État — ${module.nom}`;
export const titreSelection = (module: DefinitionModule) => `${module.nom} — Sélection`;
