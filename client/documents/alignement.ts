// Cell alignment and padding of a module's tables, stored per device under
// "korval-table-align-v1" (one member per module id). Every read and every write cleans the
// value: unknown densities become "normal", invalid members are dropped and an entry left
// empty is removed, so a damaged key never reaches a table.
import { stockageLocal, type Stockage } from '../platform/stockage';

export type AlignementH = 'left' | 'center' | 'right';
export type AlignementV = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

export interface AlignementCellule {
  h?: AlignementH;
  v?: AlignementV;
  pad?: Densite;
}

export type AlignementComplet = Required<AlignementCellule>;

export interface ReglagesAlignement {
  densiteGlobale: Densite;
  colonnes: Record<string, AlignementCellule>;
  cellules: Record<string, AlignementCellule>;
}

export const CLE_ALIGNEMENTS = 'korval-table-align-v1';
export const LIGNE_ENTETE = '__header__';

export const PADDING_ECRAN: Record<Densite, string> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

export const PADDING_PDF: Record<Densite, { h: number; v: number }> = {
  compact: { h: 3.5, v: 3 },
  normal: { h: 5, v: 4.8 },
  confort: { h: 7.5, v: 7.2 },
};

const H: readonly string[] = ['left', 'center', 'right'];
const V: readonly string[] = ['top', 'middle', 'bottom'];
const D: readonly string[] = ['compact', 'normal', 'confort'];

export const estDensite = (v: unknown): v is Densite => typeof v === 'string' && D.includes(v);

export function reglagesParDefaut(): ReglagesAlignement {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

function nettoyerEntree(entree: unknown): AlignementCellule | null {
  if (typeof entree !== 'object' || entree === null) return null;
  const e = entree as Record<string, unknown>;
  const r: AlignementCellule = {};
  if (typeof e.h === 'string' && H.includes(e.h)) r.h = e.h as AlignementH;
  if (typeof e.v === 'string' && V.includes(e.v)) r.v = e.v as AlignementV;
  if (estDensite(e.pad)) r.pad = e.pad;
  return Object.keys(r).length ? r : null;
}

function nettoyerTable(table: unknown): Record<string, AlignementCellule> {
  const r: Record<string, AlignementCellule> = {};
  if (typeof table !== 'object' || table === null || Array.isArray(table)) return r;
  for (const [cle, entree] of Object.entries(table)) {
    const propre = nettoyerEntree(entree);
    if (propre) r[cle] = propre;
  }
  return r;
}

/** The cleaning rule applied on every read and every write. */
export function nettoyerReglages(valeur: unknown): ReglagesAlignement {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return reglagesParDefaut();
  const v = valeur as Record<string, unknown>;
  return {
    densiteGlobale: estDensite(v.densiteGlobale) ? v.densiteGlobale : 'normal',
    colonnes: nettoyerTable(v.colonnes),
    cellules: nettoyerTable(v.cellules),
  };
}

/** Every module's settings, cleaned; a missing, unparsable or non-object key gives none. */
export function lireTousAlignements(stockage: Stockage = stockageLocal): Record<string, ReglagesAlignement> {
  let brut: unknown;
  try {
    const texte = stockage.lire(CLE_ALIGNEMENTS);
    brut = texte === null ? null : JSON.parse(texte);
  } catch {
    return {};
  }
  if (typeof brut !== 'object' || brut === null || Array.isArray(brut)) return {};
  const r: Record<string, ReglagesAlignement> = {};
  for (const [moduleId, reglages] of Object.entries(brut)) r[moduleId] = nettoyerReglages(reglages);
  return r;
}

export function lireAlignements(moduleId: string, stockage: Stockage = stockageLocal): ReglagesAlignement {
  return lireTousAlignements(stockage)[moduleId] ?? reglagesParDefaut();
}

export function enregistrerAlignements(
  moduleId: string,
  reglages: unknown,
  stockage: Stockage = stockageLocal,
): ReglagesAlignement {
  const propres = nettoyerReglages(reglages);
  const tous = lireTousAlignements(stockage);
  tous[moduleId] = propres;
  try {
    stockage.ecrire(CLE_ALIGNEMENTS, JSON.stringify(tous));
  } catch {
    /* kept on screen only */
  }
  return propres;
}

export function reinitialiserAlignements(moduleId: string, stockage: Stockage = stockageLocal): ReglagesAlignement {
  return enregistrerAlignements(moduleId, reglagesParDefaut(), stockage);
}

export const cleCellule = (ligneId: string, cle: string) => `${ligneId}::${cle}`;

export function definirCellule(
  reglages: ReglagesAlignement,
  ligneId: string,
  cle: string,
  membres: AlignementCellule,
): ReglagesAlignement {
  const k = cleCellule(ligneId, cle);
  return nettoyerReglages({
    ...reglages,
    cellules: { ...reglages.cellules, [k]: { ...reglages.cellules[k], ...membres } },
  });
}

export function definirColonne(
  reglages: ReglagesAlignement,
  cle: string,
  membres: AlignementCellule,
): ReglagesAlignement {
  return nettoyerReglages({
    ...reglages,
    colonnes: { ...reglages.colonnes, [cle]: { ...reglages.colonnes[cle], ...membres } },
  });
}

export function definirDensite(reglages: ReglagesAlignement, densite: Densite): ReglagesAlignement {
  return nettoyerReglages({ ...reglages, densiteGlobale: densite });
}

export function nombrePersonnalisations(reglages: ReglagesAlignement): number {
  return (
    Object.keys(reglages.cellules).length +
    Object.keys(reglages.colonnes).length +
    (reglages.densiteGlobale !== 'normal' ? 1 : 0)
  );
}

const NUMERIQUE_CALCULE = [
  'total',
  'reste',
  'valeur',
  'montant',
  'cout',
  'recette',
  'solde',
  'net',
  'brut',
  'prix',
  'part',
  'ecart',
  'arriere',
  'avance',
  'moyenne',
  'note',
  'taux',
  'qte',
  'quantite',
  'nb',
  'nombre',
];
const NUMERIQUE_AUTRE = [
  'montant',
  'prix',
  'total',
  'reste',
  'solde',
  'tarif',
  'cout',
  'recette',
  'salaire',
  'frais',
  'ecolage',
  'acompte',
  'versement',
  'qte',
  'quantite',
  'moyenne',
];
const PREFIXES_CENTRES = /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant)/;

export function alignementParDefaut(cle: string, type: string): AlignementH {
  const t = String(type ?? '').toLowerCase();
  const k = String(cle ?? '').toLowerCase();
  const contient = (mots: readonly string[]) => mots.some((m) => k.includes(m));
  if (t === 'montant' || t === 'decimal' || t === 'entier') return 'right';
  if (t === 'calcule' ? contient(NUMERIQUE_CALCULE) : contient(NUMERIQUE_AUTRE)) return 'right';
  const nu = k.trim();
  if (t === 'date' || t === 'statut') return 'center';
  if (PREFIXES_CENTRES.test(nu) || /^id(\W|$)/.test(nu)) return 'center';
  if (contient(['date', 'statut', 'etat'])) return 'center';
  return 'left';
}

export function resoudreAlignement(
  reglages: ReglagesAlignement,
  ligneId: string,
  cle: string,
  type: string,
): AlignementComplet {
  const c = reglages.cellules[cleCellule(ligneId, cle)] ?? {};
  const k = reglages.colonnes[cle] ?? {};
  return {
    h: c.h ?? k.h ?? alignementParDefaut(cle, type),
    v: c.v ?? k.v ?? 'middle',
    pad: c.pad ?? k.pad ?? reglages.densiteGlobale ?? 'normal',
  };
}

/**
 * The CSS of one on-screen cell (list table, viewer). Centred and right-aligned cells (codes,
 * dates, amounts, statuses) never wrap; the others wrap, long words included.
 */
export function styleCellule(a: AlignementCellule, densite: Densite = 'normal'): Record<string, string> {
  const h = a.h ?? 'left';
  return {
    textAlign: h,
    verticalAlign: a.v ?? 'middle',
    padding: PADDING_ECRAN[a.pad ?? densite] ?? PADDING_ECRAN.normal,
    ...(h === 'left' ? {} : { whiteSpace: 'nowrap' }),
  };
}

/** The target of the alignment toolbar: a header ("__header__") or a body cell. */
export interface CibleAlignement {
  ligneId: string;
  cle: string;
}

export type PorteeAlignement = 'cellule' | 'colonne';

/**
 * One toolbar button: writes its member into the column entry (scope "Colonne") or the cell
 * entry of the target. "Marges" without a target sets the module density; horizontal and
 * vertical buttons without a target do nothing (null: they are disabled).
 */
export function appliquerChoixAlignement(
  reglages: ReglagesAlignement,
  cible: CibleAlignement | null,
  portee: PorteeAlignement,
  membre: keyof AlignementCellule,
  valeur: string,
): ReglagesAlignement | null {
  if (!cible) return membre === 'pad' && estDensite(valeur) ? definirDensite(reglages, valeur) : null;
  const membres = { [membre]: valeur } as AlignementCellule;
  return portee === 'colonne'
    ? definirColonne(reglages, cible.cle, membres)
    : definirCellule(reglages, cible.ligneId, cible.cle, membres);
}
