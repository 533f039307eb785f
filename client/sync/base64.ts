// Strict base64 (RFC 4648, "+" and "/", padding required) for the sealed backup's byte
// members: a decoder that accepts only the one text an encoder writes, so that any changed
// character of a file is either refused here or changes the bytes the cipher's tag checks.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALEURS = new Int16Array(128).fill(-1);
for (let i = 0; i < ALPHABET.length; i++) VALEURS[ALPHABET.charCodeAt(i)] = i;

/** base64 text of bytes, synchronous (for the small members). */
export function versBase64(octets: Uint8Array): string {
  let s = '';
  for (let i = 0; i < octets.length; i += 3) {
    const reste = octets.length - i;
    const n = (octets[i]! << 16) | (reste > 1 ? octets[i + 1]! << 8 : 0) | (reste > 2 ? octets[i + 2]! : 0);
    s += ALPHABET[n >>> 18]! + ALPHABET[(n >>> 12) & 63]!;
    s += reste > 1 ? ALPHABET[(n >>> 6) & 63]! : '=';
    s += reste > 2 ? ALPHABET[n & 63]! : '=';
  }
  return s;
}

/** Bytes of a canonical base64 text, or null (bad length, bad character, misplaced or
 *  missing padding, non-zero leftover bits). */
export function depuisBase64(texte: unknown): Uint8Array | null {
  if (typeof texte !== 'string' || texte.length % 4 !== 0) return null;
  const remplissage = texte.endsWith('==') ? 2 : texte.endsWith('=') ? 1 : 0;
  const sortie = new Uint8Array((texte.length / 4) * 3 - remplissage);
  let p = 0;
  for (let i = 0; i < texte.length; i += 4) {
    const dernier = i + 4 === texte.length;
    let n = 0;
    for (let j = 0; j < 4; j++) {
      const c = texte.charCodeAt(i + j);
      const bourrage = dernier && j >= 4 - remplissage;
      if (bourrage) {
        if (c !== 0x3d) return null;
        n <<= 6;
        continue;
      }
      const v = c < 128 ? VALEURS[c]! : -1;
      if (v < 0) return null;
      n = (n << 6) | v;
    }
    // Leftover bits under the padding must be zero: otherwise two texts give one byte string.
    if (remplissage === 2 && dernier && (n & 0xffff) !== 0) return null;
    if (remplissage === 1 && dernier && (n & 0xff) !== 0) return null;
    sortie[p++] = n >>> 16;
    if (p < sortie.length) sortie[p++] = (n >>> 8) & 0xff;
    if (p < sortie.length) sortie[p++] = n & 0xff;
  }
  return sortie;
}
