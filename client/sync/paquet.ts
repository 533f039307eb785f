// Synchronisation packages: one device's non-training records and tombstones in a plain JSON
// file, merged into another device record by record. Deletions first, then each module table
// by the merge rule; records changed on both sides become pending conflicts. The whole
// package is checked before the first write, so a refused file leaves the store as it was.
import { estObjet } from '../model/valeurs';
import { DEFINITIONS_FICHES, IDENTITE } from '../model/catalogue';
import { instantIso } from '../model/dates';
import type { Fiche } from '../model/types';
import { maintenant } from '../platform/horloge';
import { stockageLocal } from '../platform/stockage';
import { uuid } from '../platform/crypto';
import {
  appliquerTombstones,
  ecrireFichesTelles,
  lireFiches,
  lireTombstones,
  pendantOperation,
  type Tombstone,
} from '../store';
import { ajouterConflits, type ConflitSync } from './conflits';
import { cederLaMain, TAILLE_MAX_FICHIER, type SuiviEtape } from './format';
import { livrerFichier } from './livraison';
import { commeFiches, defautDesFiches, versionDe } from './validation';

export const MSG_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

export interface PaquetSync {
  version_format: number;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Fiche[]>;
  tombstones: Tombstone[];
}

export interface ResultatFusion {
  ajoutes: Fiche[];
  remplaces: Fiche[];
  conflits: ConflitSync[];
}

/** "sync-snt-{ms}.json". */
export const nomFichierPaquet = (ms: number): string => `sync-${IDENTITE.prefixeProduit.toLowerCase()}-${ms}.json`;

// Members left out when deciding whether two records of one version differ.
const IGNORES = new Set(['modifie_le', 'op_uuid']);

function differentes(a: Fiche, b: Fiche): boolean {
  const cles = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const cle of cles) {
    if (IGNORES.has(cle)) continue;
    if (!(cle in a) || !(cle in b)) return true;
    if (JSON.stringify(a[cle]) !== JSON.stringify(b[cle])) return true;
  }
  return false;
}

/**
 * The merge rule, for each received record R against the stored record L of its id: added
 * when there is no L, replaces L when its version is higher, a conflict when the versions are
 * equal and the contents differ, nothing otherwise. Stored records the package does not
 * mention are never touched.
 */
export function fusionnerTable(stockees: readonly Fiche[], recues: readonly Fiche[], table: string): ResultatFusion {
  const parId = new Map<string, Fiche>();
  for (const f of stockees) parId.set(String(f.id), f);
  const resultat: ResultatFusion = { ajoutes: [], remplaces: [], conflits: [] };
  for (const r of recues) {
    const id = String(r.id);
    const l = parId.get(id);
    if (!l) resultat.ajoutes.push(r);
    else if (versionDe(r) > versionDe(l)) resultat.remplaces.push(r);
    else if (versionDe(r) === versionDe(l) && differentes(l, r))
      resultat.conflits.push({ table, id, local: l, distant: r, source: 'paquet' });
  }
  return resultat;
}

const CLE_APPAREIL = 'korval-appareil-sync';

/** A short stable name of this device, kept in local storage ("SNT-" and 8 hex digits). */
export function identifiantAppareil(): string {
  const existant = stockageLocal.lire(CLE_APPAREIL);
  if (existant) return existant;
  const nouveau = `${IDENTITE.prefixeProduit}-${uuid().slice(0, 8).toUpperCase()}`;
  stockageLocal.ecrire(CLE_APPAREIL, nouveau);
  return nouveau;
}

export async function construirePaquet(): Promise<PaquetSync> {
  const tables: Record<string, Fiche[]> = {};
  for (const module of DEFINITIONS_FICHES) {
    tables[module.table] = (await lireFiches(module.table)).filter((f) => f.est_formation !== true);
  }
  return {
    version_format: 1,
    appareil_emetteur: identifiantAppareil(),
    genere_le: instantIso(maintenant()),
    tables,
    tombstones: await lireTombstones(),
  };
}

/** Builds and delivers this device's package. Never throws. */
export async function exporterPaquetSync(): Promise<{ ok: boolean; message: string }> {
  try {
    const paquet = await construirePaquet();
    const octets = new TextEncoder().encode(JSON.stringify(paquet, null, 2));
    const remise = await livrerFichier(nomFichierPaquet(maintenant().getTime()), 'application/json', octets);
    if (!remise.ok) return { ok: false, message: remise.message };
    return {
      ok: true,
      message: `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)). ${remise.message}`,
    };
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : String(e) };
  }
}

/** Why a parsed package is refused, or null. Pauses between tables. */
export async function defautDuPaquet(paquet: unknown): Promise<string | null> {
  if (!estObjet(paquet)) return 'pas un paquet';
  const version = paquet.version_format;
  if (version !== undefined && (typeof version !== 'number' || version > 1)) return 'version de format inconnue';
  if (paquet.tables !== undefined) {
    if (!estObjet(paquet.tables)) return 'tables illisibles';
    for (const [table, lignes] of Object.entries(paquet.tables)) {
      const defaut = defautDesFiches(table, lignes);
      if (defaut) return defaut;
      await cederLaMain();
    }
  }
  if (paquet.tombstones !== undefined) {
    if (!Array.isArray(paquet.tombstones)) return 'suppressions illisibles';
    if (!paquet.tombstones.every(estObjet)) return 'suppression illisible';
  }
  if (paquet.tables === undefined && paquet.tombstones === undefined) return 'paquet vide';
  return null;
}

export interface ResultatImport {
  ok: boolean;
  message: string;
  ajoutes?: number;
  misAJour?: number;
  supprimes?: number;
  conflits?: ConflitSync[];
}

/**
 * Merges a package's text into the store: tombstones first, then each module table of the
 * package in catalogue order; the conflicts found join the pending list. Any refusal or
 * error gives "Fichier de synchronisation invalide."; a refusal (anything found wrong before
 * the first write) leaves the store exactly as it was.
 */
async function importerPaquet(
  texte: string,
  utilisateur: string,
  etape: SuiviEtape = () => {},
): Promise<ResultatImport> {
  const refus = { ok: false, message: MSG_PAQUET_INVALIDE };
  if (typeof texte !== 'string' || texte.length > TAILLE_MAX_FICHIER) return refus;
  let paquet: Record<string, unknown>;
  try {
    etape('Lecture du paquet…');
    await cederLaMain();
    const lu: unknown = JSON.parse(texte);
    if (await defautDuPaquet(lu)) return refus;
    paquet = lu as Record<string, unknown>;
  } catch {
    return refus;
  }
  try {
    let supprimes = 0;
    const tombstones = paquet.tombstones;
    if (Array.isArray(tombstones) && tombstones.length > 0) {
      etape('Application des suppressions…');
      supprimes = await appliquerTombstones(tombstones, utilisateur || 'proprietaire');
    }
    let ajoutes = 0;
    let misAJour = 0;
    const conflits: ConflitSync[] = [];
    const tables = (paquet.tables ?? {}) as Record<string, unknown>;
    for (const module of DEFINITIONS_FICHES) {
      const recues = tables[module.table];
      if (!Array.isArray(recues)) continue;
      etape(`Fusion : ${module.nom}…`);
      const fusion = fusionnerTable(await lireFiches(module.table), commeFiches(recues), module.table);
      await ecrireFichesTelles(module.table, [...fusion.ajoutes, ...fusion.remplaces]);
      ajoutes += fusion.ajoutes.length;
      misAJour += fusion.remplaces.length;
      conflits.push(...fusion.conflits);
      await cederLaMain();
    }
    ajouterConflits(conflits);
    return {
      ok: true,
      ajoutes,
      misAJour,
      supprimes,
      conflits,
      message: `Synchronisation : ${ajoutes} ajouté(s), ${misAJour} mis à jour, ${supprimes} supprimé(s), ${conflits.length} conflit(s) à arbitrer.`,
    };
  } catch {
    return refus;
  }
}

/** importerPaquet marked as a package under way: no automatic backup reads the tables while
 *  the package is merged into them. */
export const importerPaquetSync: typeof importerPaquet = (texte, utilisateur, etape) =>
  pendantOperation('un paquet', () => importerPaquet(texte, utilisateur, etape));
