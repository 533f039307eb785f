// The organisation settings record ("structure" in table parametres), always read laid over
// its defaults so that a partial or old stored value still gives every field.
import { mentionsDroitePays, paysParCode } from '../model/pays';
import { ouvrirBase } from './base';
import type { Structure } from './types';

export const CLE_STRUCTURE = 'structure';

export const STRUCTURE_DEFAUT: Structure = {
  nomOrganisme: 'Mon Entreprise',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireTitre: '',
  signataireNom: '',
  signataireFonction: 'Le Responsable',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
};

/** The stored value over the defaults; a missing (or null) field takes its default, a stored
 *  value that is not an object gives the defaults. */
export function structureSurDefauts(valeur: unknown): Structure {
  const resultat: Structure = { ...STRUCTURE_DEFAUT, niveaux: [] };
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return resultat;
  const cible = resultat as unknown as Record<string, unknown>;
  for (const [cle, v] of Object.entries(valeur as Record<string, unknown>)) {
    if (v !== undefined && v !== null) cible[cle] = v;
  }
  if (Array.isArray(resultat.niveaux)) resultat.niveaux = [...resultat.niveaux];
  return resultat;
}

/** Currency and document heading that follow from a country code. */
export function structurePourPays(code: string): Pick<Structure, 'paysCode' | 'devise' | 'mentionsDroite'> {
  const pays = paysParCode(code);
  return { paysCode: pays.code, devise: pays.deviseAffichee, mentionsDroite: mentionsDroitePays(pays) };
}

export async function lireStructure(): Promise<Structure> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('parametres', CLE_STRUCTURE)) as { valeur?: unknown } | undefined;
  return structureSurDefauts(enregistrement?.valeur);
}

/** The stored record over the defaults, or null when none was ever stored. */
export async function lireStructureStockee(): Promise<Structure | null> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('parametres', CLE_STRUCTURE)) as { valeur?: unknown } | undefined;
  return enregistrement ? structureSurDefauts(enregistrement.valeur) : null;
}

/** Stores the record as given (journaling MAJ_PARAMETRES is the settings screen's part). */
export async function ecrireStructure(s: Structure): Promise<void> {
  const db = await ouvrirBase();
  await db.put('parametres', { cle: CLE_STRUCTURE, valeur: s });
}
