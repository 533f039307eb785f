// Shape checks of what a backup or a package brings, run in full before anything is written:
// a file that fails any of them leaves the store exactly as it was. Records must belong to a
// module table and hold only that module's fields and the envelope's system fields (the
// catalogue is fixed, so any other member means a foreign or damaged file).
import { estObjet } from '../model/valeurs';
import { DEFINITIONS_FICHES, moduleParTable } from '../model/catalogue';
import type { Fiche } from '../model/types';

export const CHAMPS_SYSTEME = [
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
] as const;

const SYSTEME = new Set<string>(CHAMPS_SYSTEME);
const CHAMPS_CONNUS = new Map<string, Set<string>>(
  DEFINITIONS_FICHES.map((m) => [
    m.table,
    new Set([...SYSTEME, ...m.champs.map((c) => c.cle), ...(m.champsCaches ?? [])]),
  ]),
);

/** Why a table's array is refused, or null when every record is acceptable. */
export function defautDesFiches(table: string, lignes: unknown): string | null {
  const connus = CHAMPS_CONNUS.get(table);
  if (!connus) return `table inconnue « ${table} »`;
  if (!Array.isArray(lignes)) return `la table ${table} n'est pas une liste`;
  const vus = new Set<string>();
  for (let i = 0; i < lignes.length; i++) {
    const fiche: unknown = lignes[i];
    if (!estObjet(fiche)) return `fiche ${i + 1} de ${table} illisible`;
    const id = fiche.id;
    if (typeof id !== 'string' || id === '') return `fiche ${i + 1} de ${table} sans identifiant`;
    if (vus.has(id)) return `identifiant ${id} en double dans ${table}`;
    vus.add(id);
    for (const [cle, valeur] of Object.entries(fiche)) {
      if (!connus.has(cle)) return `champ inconnu « ${cle} » dans ${table}`;
      if (valeur !== null && typeof valeur === 'object') return `valeur illisible du champ ${cle} dans ${table}`;
    }
    const version = fiche.version_enregistrement;
    if (version !== undefined && (typeof version !== 'number' || !Number.isFinite(version)))
      return `version illisible de la fiche ${id} dans ${table}`;
    for (const drapeau of ['est_exemple', 'est_formation'] as const) {
      if (fiche[drapeau] !== undefined && typeof fiche[drapeau] !== 'boolean')
        return `indicateur ${drapeau} illisible dans ${table}`;
    }
  }
  return null;
}

/** The records of a table as they were checked. */
export const commeFiches = (lignes: unknown): Fiche[] => lignes as Fiche[];

/** Version of a record for comparisons: 1 when absent or not a number. */
export function versionDe(fiche: Fiche | undefined): number {
  const v = fiche?.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

export { moduleParTable };
