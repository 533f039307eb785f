// What an import will do before it saves anything: how many rows, how many carry the number of
// a record already in the module (re-importing the module's own export would otherwise double
// every record), and the rows to save once the user chose to skip those or take them as new.
import type { DefinitionChamp, DefinitionModule, Fiche } from '../model/types';

export type ChoixDoublons = 'ignorer' | 'nouvelles';

export interface BilanImportCsv {
  lignes: number;
  /** Rows whose number is already held by a record of the module. */
  doublons: number;
  /** Label of the number field ("N° consultation"), when the module has one. */
  libelleNumero: string | null;
}

/** The module's own generated number (numero_dossier, numero_consult…). */
export function champNumero(module: DefinitionModule): DefinitionChamp | undefined {
  return module.champs.find((c) => c.auto && c.type !== 'date' && c.type !== 'calcule');
}

const numeroDe = (fiche: Fiche, cle: string) => String(fiche[cle] ?? '').trim();

/** The numbers the module's records hold now. */
export function numerosPresents(module: DefinitionModule, existantes: readonly Fiche[]): Set<string> {
  const champ = champNumero(module);
  const numeros = new Set<string>();
  if (!champ) return numeros;
  for (const f of existantes) {
    const n = numeroDe(f, champ.cle);
    if (n) numeros.add(n);
  }
  return numeros;
}

export function bilanImportCsv(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  presents: ReadonlySet<string>,
): BilanImportCsv {
  const champ = champNumero(module);
  const doublons = champ ? fiches.filter((f) => presents.has(numeroDe(f, champ.cle))).length : 0;
  return { lignes: fiches.length, doublons, libelleNumero: champ?.libelle ?? null };
}

/**
 * The rows to save. "ignorer" leaves out those whose number exists; "nouvelles" keeps them as
 * new records under a fresh number, one neither the module nor the file already uses, so that
 * two records never answer to the same number.
 */
export function fichesAImporter(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  presents: ReadonlySet<string>,
  choix: ChoixDoublons,
  maintenant: Date = new Date(),
): Fiche[] {
  const champ = champNumero(module);
  if (!champ) return [...fiches];
  const estDoublon = (f: Fiche) => presents.has(numeroDe(f, champ.cle));
  if (choix === 'ignorer') return fiches.filter((f) => !estDoublon(f));
  const pris = new Set([...presents, ...fiches.map((f) => numeroDe(f, champ.cle))]);
  let decalage = 0;
  return fiches.map((f) => {
    if (!estDoublon(f) || !champ.auto) return f;
    let numero = '';
    // Generated numbers come from the clock: step it until one is free (at most one pass over
    // the 10 000 four-digit endings, past which the number stays as generated).
    for (let essai = 0; essai < 10000; essai++) {
      numero = String(champ.auto(new Date(maintenant.getTime() + decalage++)));
      if (!pris.has(numero)) break;
    }
    pris.add(numero);
    return { ...f, [champ.cle]: numero };
  });
}

/** The sentence of the import's confirmation. */
export function texteBilanImport(b: BilanImportCsv): string {
  const lignes = `${b.lignes} ligne(s) à importer.`;
  if (!b.doublons) return `${lignes} Aucune ne porte un numéro déjà présent dans ce module.`;
  return `${lignes} ${b.doublons} ligne(s) portent un ${b.libelleNumero ?? 'numéro'} déjà présent dans ce module.`;
}
