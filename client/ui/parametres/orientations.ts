// The remembered orientation of each document type on this device ("korval-doc-orientation-v1"
// in local storage), as the settings screen's orientation card reads and changes it.
import { stockageLocal } from '../../platform/stockage';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge';
export type PreferencesOrientation = Record<TypeDocument, Orientation>;

export const CLE_ORIENTATION = 'korval-doc-orientation-v1';
const TYPES: readonly TypeDocument[] = ['fiche', 'liste', 'vierge'];

export const orientationRecommandee = (type: string): Orientation =>
  type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';

export function lireOrientations(): PreferencesOrientation {
  let brut: unknown;
  try {
    brut = JSON.parse(stockageLocal.lire(CLE_ORIENTATION) ?? 'null');
  } catch {
    brut = null;
  }
  const lu = typeof brut === 'object' && brut !== null ? (brut as Record<string, unknown>) : {};
  const resultat = {} as PreferencesOrientation;
  for (const t of TYPES) {
    const v = lu[t];
    resultat[t] = v === 'portrait' || v === 'landscape' ? v : orientationRecommandee(t);
  }
  return resultat;
}

export function memoriserOrientation(type: TypeDocument, orientation: Orientation): PreferencesOrientation {
  const suite = { ...lireOrientations(), [type]: orientation };
  stockageLocal.ecrire(CLE_ORIENTATION, JSON.stringify(suite));
  return suite;
}

export function retablirOrientations(): PreferencesOrientation {
  stockageLocal.supprimer(CLE_ORIENTATION);
  return lireOrientations();
}
