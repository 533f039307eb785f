// Writing and reading the two exchange files (backup, synchronisation package): two-space
// JSON written without building a number per byte, UTF-8 and base64 in slices, the size limit,
// and the pause that keeps the page responsive between slices of long work.
import { estObjet } from '../model/valeurs';

/** Largest backup or package file read (and written, for backups). A backup of 20 000
 *  records is about 80 MB once its bytes are written one per line. */
export const TAILLE_MAX_FICHIER = 150 * 1024 * 1024;

export const enMegaOctets = (octets: number): string =>
  (octets / (1024 * 1024)).toLocaleString('fr-FR', { maximumFractionDigits: 1 });

/** One step of a long operation, for the progress line of the screen. */
export type SuiviEtape = (libelle: string) => void;

/** Lets the page paint and handle input between two slices of work. */
export const cederLaMain = (): Promise<void> => new Promise((r) => setTimeout(r, 0));

const ASCII = new TextEncoder();
const TRANCHE = 1 << 20;

/**
 * The JSON array of the bytes exactly as JSON.stringify(Array.from(octets), null, 2) writes
 * it at `niveau` levels of nesting (one element per line), as ASCII bytes. Written straight
 * into one buffer in slices, yielding between them: a backup holds millions of bytes, and a
 * string per element would cost seconds.
 */
export async function octetsTableauIndente(octets: Uint8Array, niveau: number): Promise<Uint8Array> {
  if (octets.length === 0) return ASCII.encode('[]');
  const retrait = ASCII.encode('\n' + '  '.repeat(niveau + 1));
  const chiffres = Array.from({ length: 256 }, (_, n) => ASCII.encode(String(n)));
  // "[", each element with its line break, indent and comma (none after the last), then
  // the closing line break, indent and "]".
  let taille = 1 + (octets.length - 1) + 1 + niveau * 2 + 1 + octets.length * retrait.length;
  for (let debut = 0; debut < octets.length; debut += TRANCHE) {
    const fin = Math.min(octets.length, debut + TRANCHE);
    for (let i = debut; i < fin; i++) taille += chiffres[octets[i]!]!.length;
    if (fin < octets.length) await cederLaMain();
  }
  const sortie = new Uint8Array(taille);
  let p = 0;
  sortie[p++] = 0x5b; // [
  for (let debut = 0; debut < octets.length; debut += TRANCHE) {
    const fin = Math.min(octets.length, debut + TRANCHE);
    for (let i = debut; i < fin; i++) {
      if (i > 0) sortie[p++] = 0x2c; // ,
      sortie.set(retrait, p);
      p += retrait.length;
      const c = chiffres[octets[i]!]!;
      sortie[p++] = c[0]!;
      if (c.length > 1) sortie[p++] = c[1]!;
      if (c.length > 2) sortie[p++] = c[2]!;
    }
    if (fin < octets.length) await cederLaMain();
  }
  sortie[p++] = 0x0a;
  for (let k = 0; k < niveau * 2; k++) sortie[p++] = 0x20;
  sortie[p] = 0x5d; // ]
  return sortie;
}

/** Concatenation of byte arrays. */
export function concatener(parties: readonly Uint8Array[]): Uint8Array {
  const sortie = new Uint8Array(parties.reduce((n, p) => n + p.length, 0));
  let p = 0;
  for (const partie of parties) {
    sortie.set(partie, p);
    p += partie.length;
  }
  return sortie;
}

const ALPHABET = ASCII.encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');

/** base64 of bytes (with padding), written into a byte buffer then read as ASCII text. */
export async function octetsEnBase64(octets: Uint8Array): Promise<string> {
  const sortie = new Uint8Array(Math.ceil(octets.length / 3) * 4);
  const complets = octets.length - (octets.length % 3);
  let p = 0;
  const pas = 3 * TRANCHE;
  for (let debut = 0; debut < complets; debut += pas) {
    const fin = Math.min(complets, debut + pas);
    for (let i = debut; i < fin; i += 3) {
      const n = (octets[i]! << 16) | (octets[i + 1]! << 8) | octets[i + 2]!;
      sortie[p++] = ALPHABET[n >>> 18]!;
      sortie[p++] = ALPHABET[(n >>> 12) & 63]!;
      sortie[p++] = ALPHABET[(n >>> 6) & 63]!;
      sortie[p++] = ALPHABET[n & 63]!;
    }
    if (fin < complets) await cederLaMain();
  }
  const reste = octets.length - complets;
  if (reste) {
    const n = (octets[complets]! << 16) | (reste === 2 ? octets[complets + 1]! << 8 : 0);
    sortie[p++] = ALPHABET[n >>> 18]!;
    sortie[p++] = ALPHABET[(n >>> 12) & 63]!;
    sortie[p++] = reste === 2 ? ALPHABET[(n >>> 6) & 63]! : 0x3d;
    sortie[p] = 0x3d;
  }
  return new TextDecoder('latin1').decode(sortie);
}

/**
 * The byte values of the array that follows the first `"membre":` of a JSON text, read
 * without building a number per element, and the text with that array replaced by [].
 * Null when the text does not have that shape (the caller then parses the whole text): a
 * wrong guess can only fail, since the bytes are then checked by the cipher's tag.
 */
export async function extraireTableauOctets(
  texte: string,
  membre: string,
): Promise<{ octets: Uint8Array; reste: string } | null> {
  const cle = texte.indexOf(`"${membre}"`);
  if (cle < 0) return null;
  let i = cle + membre.length + 2;
  const blanc = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
  while (blanc(texte.charCodeAt(i))) i++;
  if (texte.charCodeAt(i++) !== 0x3a) return null; // :
  while (blanc(texte.charCodeAt(i))) i++;
  const debut = i;
  if (texte.charCodeAt(i++) !== 0x5b) return null; // [
  const octets = new Uint8Array(Math.ceil((texte.length - i) / 2) + 1);
  let n = 0;
  let prochainePause = i + 4 * TRANCHE;
  while (blanc(texte.charCodeAt(i))) i++;
  if (texte.charCodeAt(i) === 0x5d)
    return { octets: new Uint8Array(0), reste: texte.slice(0, debut) + '[]' + texte.slice(i + 1) };
  for (;;) {
    let v = 0;
    let chiffres = 0;
    for (let c = texte.charCodeAt(i); c >= 0x30 && c <= 0x39; c = texte.charCodeAt(++i)) {
      v = v * 10 + (c - 0x30);
      chiffres++;
    }
    if (chiffres === 0 || chiffres > 3 || v > 255) return null;
    octets[n++] = v;
    while (blanc(texte.charCodeAt(i))) i++;
    const c = texte.charCodeAt(i++);
    if (c === 0x5d) break;
    if (c !== 0x2c) return null;
    while (blanc(texte.charCodeAt(i))) i++;
    if (i > prochainePause) {
      prochainePause = i + 4 * TRANCHE;
      await cederLaMain();
    }
  }
  return { octets: octets.slice(0, n), reste: texte.slice(0, debut) + '[]' + texte.slice(i) };
}

/**
 * An array of byte values read from a parsed file as bytes, or null when it is not an array
 * of integers 0 to 255 (a damaged or foreign file).
 */
export function octetsDepuisTableau(valeur: unknown, longueur?: number): Uint8Array | null {
  if (valeur instanceof Uint8Array) return longueur === undefined || valeur.length === longueur ? valeur : null;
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

/** Text of a chosen file, refused past the size limit before anything is read. */
export async function lireFichierTexte(fichier: Blob): Promise<{ ok: true; texte: string } | { ok: false }> {
  if (fichier.size > TAILLE_MAX_FICHIER) return { ok: false };
  try {
    return { ok: true, texte: await fichier.text() };
  } catch {
    return { ok: false };
  }
}

/** JSON.stringify(valeur) of an object, one member at a time with a pause after each, so
 *  that twenty thousand records are not written in one uninterrupted task. */
export async function jsonCompactParMembre(valeur: unknown): Promise<string> {
  if (!estObjet(valeur)) return JSON.stringify(valeur);
  const morceaux: string[] = [];
  for (const [cle, v] of Object.entries(valeur)) {
    if (v === undefined || typeof v === 'function') continue;
    morceaux.push(`${JSON.stringify(cle)}:${JSON.stringify(v)}`);
    await cederLaMain();
  }
  return `{${morceaux.join(',')}}`;
}
