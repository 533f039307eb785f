// Writing and reading the two exchange files (backup, synchronisation package): two-space
// JSON written without building a number per byte, UTF-8 and base64 in slices, the size limit,
// and the pause that keeps the page responsive between slices of long work.

/** Largest backup or package file read. A backup of 20 000 records is about 40 MB once its
 *  bytes are written one per line; anything far past that is not a file of this application. */
export const TAILLE_MAX_FICHIER = 150 * 1024 * 1024;

export const enMegaOctets = (octets: number): string =>
  (octets / (1024 * 1024)).toLocaleString('fr-FR', { maximumFractionDigits: 1 });

/** One step of a long operation, for the progress line of the screen. */
export type SuiviEtape = (libelle: string) => void;

/** Lets the page paint and handle input between two slices of work. */
export const cederLaMain = (): Promise<void> => new Promise((r) => setTimeout(r, 0));

const LIGNES_OCTET = Array.from({ length: 256 }, (_, n) => String(n));
const TRANCHE = 1 << 16;

/**
 * The JSON array of the bytes exactly as JSON.stringify(Array.from(octets), null, 2) writes
 * it at `niveau` levels of nesting: one element per line. Built in slices, yielding between
 * them, because a backup holds millions of bytes.
 */
export async function tableauOctetsIndente(octets: Uint8Array, niveau: number): Promise<string> {
  if (octets.length === 0) return '[]';
  const retrait = '\n' + '  '.repeat(niveau + 1);
  const morceaux: string[] = [];
  for (let debut = 0; debut < octets.length; debut += TRANCHE) {
    const fin = Math.min(octets.length, debut + TRANCHE);
    const lignes = new Array<string>(fin - debut);
    for (let i = debut; i < fin; i++) lignes[i - debut] = LIGNES_OCTET[octets[i]!]!;
    morceaux.push(lignes.join(',' + retrait));
    if (fin < octets.length) await cederLaMain();
  }
  return '[' + retrait + morceaux.join(',' + retrait) + '\n' + '  '.repeat(niveau) + ']';
}

/**
 * An array of byte values read from a parsed file as bytes, or null when it is not an array
 * of integers 0 to 255 (a damaged or foreign file).
 */
export function octetsDepuisTableau(valeur: unknown, longueur?: number): Uint8Array | null {
  if (!Array.isArray(valeur)) return null;
  if (longueur !== undefined && valeur.length !== longueur) return null;
  const octets = new Uint8Array(valeur.length);
  for (let i = 0; i < valeur.length; i++) {
    const v: unknown = valeur[i];
    if (typeof v !== 'number' || !Number.isInteger(v) || v < 0 || v > 255) return null;
    octets[i] = v;
  }
  return octets;
}

/** base64 of the text's UTF-8 bytes, as enregistrerFichier takes it. */
export async function texteEnBase64(texte: string): Promise<string> {
  const octets = new TextEncoder().encode(texte);
  const morceaux: string[] = [];
  // A multiple of 3, so that the slices' base64 texts join without padding in between.
  const pas = 3 * 0x8000 * 8;
  for (let debut = 0; debut < octets.length; debut += pas) {
    const tranche = octets.subarray(debut, Math.min(octets.length, debut + pas));
    let binaire = '';
    for (let i = 0; i < tranche.length; i += 0x8000) {
      binaire += String.fromCharCode(...tranche.subarray(i, Math.min(tranche.length, i + 0x8000)));
    }
    morceaux.push(btoa(binaire));
    if (debut + pas < octets.length) await cederLaMain();
  }
  return morceaux.join('');
}

/** Text of a chosen file, refused past the size limit before anything is read. */
export async function lireFichierTexte(fichier: Blob): Promise<{ ok: true; texte: string } | { ok: false }> {
  if (fichier.size > TAILLE_MAX_FICHIER) return { ok: false };
  try {
    return { ok: true, texte: await fichier.text() };
  } catch {
    return { ok: false };
  }
}

export function estObjetSimple(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}
