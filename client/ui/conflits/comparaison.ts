// What the conflict window shows for one conflict: its heading, its module line and one row
// per business member of either version, system fields left out.
import { champParCle, definitionParTable } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { CHAMPS_SYSTEME, type ConflitSync } from '../../sync';

export interface LigneComparaison {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

const SYSTEME = new Set<string>(CHAMPS_SYSTEME);

export const titreConflits = (n: number): string => `Conflit de synchronisation (${n} restant${n > 1 ? 's' : ''})`;

export const nomModuleDeTable = (table: string): string => definitionParTable(table)?.nom ?? table;

export const badgeSource = (source: ConflitSync['source']): string =>
  source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';

/** A version number for the column headings: 1 when absent. */
export function versionAffichee(fiche: Fiche): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

function texte(fiche: Fiche, cle: string): string {
  const v = fiche[cle];
  if (v === undefined || v === null) return '—';
  return typeof v === 'object' ? JSON.stringify(v) : String(v);
}

/**
 * Rows differing first, then the equal ones; within each, order of first appearance: the local
 * members, then the distant ones it lacks.
 */
export function lignesComparaison(conflit: ConflitSync): LigneComparaison[] {
  const module = definitionParTable(conflit.table);
  const cles: string[] = [];
  const vues = new Set<string>();
  for (const cle of [...Object.keys(conflit.local ?? {}), ...Object.keys(conflit.distant ?? {})]) {
    if (SYSTEME.has(cle) || vues.has(cle)) continue;
    vues.add(cle);
    cles.push(cle);
  }
  const lignes = cles.map((cle) => {
    const local = texte(conflit.local ?? {}, cle);
    const distant = texte(conflit.distant ?? {}, cle);
    return {
      cle,
      libelle: (module && champParCle(module, cle)?.libelle) || cle,
      local,
      distant,
      differe: local !== distant,
    };
  });
  // What the user must decide on comes first; the sort is stable, so both groups keep the
  // records' own field order.
  return [...lignes.filter((l) => l.differe), ...lignes.filter((l) => !l.differe)];
}
