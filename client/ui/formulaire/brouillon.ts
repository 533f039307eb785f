// Drafts of new records in local storage, one per module and mode. An unreadable draft is
// ignored; a storage failure never stops the form.
import { stockageLocal } from '../../platform/stockage';
import type { Fiche } from '../../model/types';

export const cleBrouillon = (moduleId: string, formation: boolean) =>
  `korval-draft-${moduleId}-${formation ? 'form' : 'op'}`;

export function lireBrouillon(moduleId: string, formation: boolean): Fiche | null {
  try {
    const texte = stockageLocal.lire(cleBrouillon(moduleId, formation));
    if (!texte) return null;
    const valeur: unknown = JSON.parse(texte);
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Fiche) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: Fiche): void {
  try {
    stockageLocal.ecrire(cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
  } catch {
    /* a full or refused storage only loses the draft */
  }
}

export function effacerBrouillon(moduleId: string, formation: boolean): void {
  stockageLocal.supprimer(cleBrouillon(moduleId, formation));
}

/** New-form values: the draft, with every absent or empty field taking its default. */
export function fusionnerBrouillon(defauts: Fiche, brouillon: Fiche | null): Fiche {
  const valeurs: Fiche = { ...defauts };
  if (!brouillon) return valeurs;
  // Only the module's own fields come back: a draft never brings system fields into a save.
  for (const cle of Object.keys(defauts)) {
    const v = brouillon[cle];
    if (v === undefined || v === null || typeof v === 'object') continue;
    if (String(v).trim() !== '') valeurs[cle] = v;
  }
  return valeurs;
}
