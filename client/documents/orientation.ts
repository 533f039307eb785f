// Orientation memory of the three document kinds and the A4 geometry of each orientation.
// Stored per device under "korval-doc-orientation-v1"; a missing or invalid member always
// reads as the recommended orientation of its kind, and no read or write ever fails.
import { stockageLocal, type Stockage } from '../platform/stockage';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge';

export const CLE_ORIENTATIONS = 'korval-doc-orientation-v1';
export const TYPES_DOCUMENT: readonly TypeDocument[] = ['fiche', 'liste', 'vierge'];

export interface GeometrieA4 {
  orientation: Orientation;
  /** Page size in PostScript points. */
  largeurPagePt: number;
  hauteurPagePt: number;
  largeurUtilePt: number;
  margePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
}

const PORTRAIT: GeometrieA4 = {
  orientation: 'portrait',
  largeurPagePt: 595.28,
  hauteurPagePt: 841.89,
  largeurUtilePt: 539,
  margePt: 28,
  margeCssMm: 12,
  maxColonnes: 6,
  maxChampsVierge: 5,
  taillePolicePt: 9,
};

const PAYSAGE: GeometrieA4 = {
  orientation: 'landscape',
  largeurPagePt: 841.89,
  hauteurPagePt: 595.28,
  largeurUtilePt: 786,
  margePt: 28,
  margeCssMm: 10,
  maxColonnes: 9,
  maxChampsVierge: 8,
  taillePolicePt: 8.5,
};

export type PreferencesOrientation = Record<TypeDocument, Orientation>;

export function orientationRecommandee(type: string): Orientation {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

export function libelleOrientation(orientation: string): string {
  return orientation === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

/** "Paysage" / "Portrait": the short word of selectors and settings messages. */
export function motOrientation(orientation: string): string {
  return orientation === 'landscape' ? 'Paysage' : 'Portrait';
}

/** "A4 Paysage" / "A4 Portrait", as documents print it. */
export function formatA4(orientation: string): string {
  return orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait';
}

export function geometrieA4(orientation: string): GeometrieA4 {
  return orientation === 'landscape' ? PAYSAGE : PORTRAIT;
}

const estOrientation = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

function defauts(): PreferencesOrientation {
  return { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' };
}

export function lireOrientations(stockage: Stockage = stockageLocal): PreferencesOrientation {
  const prefs = defauts();
  let brut: unknown;
  try {
    const texte = stockage.lire(CLE_ORIENTATIONS);
    brut = texte === null ? null : JSON.parse(texte);
  } catch {
    return prefs;
  }
  if (typeof brut !== 'object' || brut === null || Array.isArray(brut)) return prefs;
  for (const type of TYPES_DOCUMENT) {
    const v = (brut as Record<string, unknown>)[type];
    if (estOrientation(v)) prefs[type] = v;
  }
  return prefs;
}

export function orientationDe(type: TypeDocument, stockage: Stockage = stockageLocal): Orientation {
  return lireOrientations(stockage)[type];
}

export function memoriserOrientation(
  type: TypeDocument,
  orientation: Orientation,
  stockage: Stockage = stockageLocal,
): PreferencesOrientation {
  const prefs = lireOrientations(stockage);
  if (TYPES_DOCUMENT.includes(type) && estOrientation(orientation)) prefs[type] = orientation;
  try {
    stockage.ecrire(CLE_ORIENTATIONS, JSON.stringify(prefs));
  } catch {
    /* the change lasts while the screen holds it */
  }
  return prefs;
}

export function retablirOrientations(stockage: Stockage = stockageLocal): PreferencesOrientation {
  try {
    stockage.supprimer(CLE_ORIENTATIONS);
  } catch {
    /* nothing to forget */
  }
  return defauts();
}

/** Messages of the settings screen's orientation card, one per document kind. */
export function messageOrientationParametres(type: TypeDocument, orientation: Orientation): string {
  const o = motOrientation(orientation);
  if (type === 'fiche') return `Orientation des fiches individuelles enregistrée : ${o}.`;
  if (type === 'liste') return `Orientation des états récapitulatifs enregistrée : ${o}.`;
  return `Orientation des fiches vierges enregistrée : ${o}.`;
}

export const MSG_ORIENTATIONS_RETABLIES =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

/**
 * The blank form follows the list orientation once the user changed it in this module screen;
 * otherwise the remembered "vierge" orientation.
 */
export function orientationFicheVierge(
  listeChangeeDansEcran: boolean,
  orientationListe: Orientation,
  stockage: Stockage = stockageLocal,
): Orientation {
  return listeChangeeDansEcran ? orientationListe : orientationDe('vierge', stockage);
}
