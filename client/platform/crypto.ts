// Random values, UUIDs and hashing. A page served over plain http on a LAN address is not a
// secure context: crypto.subtle and crypto.randomUUID are missing there, while
// crypto.getRandomValues stays. Every function here therefore has a path that needs only
// getRandomValues; the PBKDF2 and SHA-256 results are identical on both paths. UUIDs always
// come from getRandomValues.
import { gcm } from '@noble/ciphers/aes.js';
import { pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils.js';
import { pbkdf2Wasm } from './pbkdf2Wasm';

const encodeur = new TextEncoder();

function cryptoNavigateur(): Crypto {
  const c = globalThis.crypto;
  if (!c || typeof c.getRandomValues !== 'function') {
    throw new Error('Générateur aléatoire cryptographique indisponible sur cet appareil.');
  }
  return c;
}

/** n bytes from the platform's cryptographic generator. */
export function octetsAleatoires(n: number): Uint8Array {
  const octets = new Uint8Array(n);
  const c = cryptoNavigateur();
  // getRandomValues refuses more than 65 536 bytes per call.
  for (let debut = 0; debut < n; debut += 65536) {
    c.getRandomValues(octets.subarray(debut, Math.min(n, debut + 65536)));
  }
  return octets;
}

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

// Random bytes drawn 64 UUIDs at a time, each byte used once: one draw from the generator
// costs about as much as one UUID asked of the platform (a save makes two).
const OCTETS_RESERVE = 16 * 64;
let reserve: Uint8Array = new Uint8Array(0);
let position = 0;

/** Version-4 UUID built from random bytes (RFC 9562 layout), lower case with hyphens. */
export function uuidDepuisAleatoire(): string {
  if (position + 16 > reserve.length) {
    reserve = octetsAleatoires(OCTETS_RESERVE);
    position = 0;
  }
  const o = reserve;
  const i = position;
  position += 16;
  const h = (k: number) => HEX[o[i + k]!]!;
  return (
    `${h(0)}${h(1)}${h(2)}${h(3)}-${h(4)}${h(5)}-${HEX[(o[i + 6]! & 0x0f) | 0x40]!}${h(7)}-` +
    `${HEX[(o[i + 8]! & 0x3f) | 0x80]!}${h(9)}-${h(10)}${h(11)}${h(12)}${h(13)}${h(14)}${h(15)}`
  );
}

let generateurUuid: () => string = uuidDepuisAleatoire;

/** A new random version-4 UUID. */
export function uuid(): string {
  return generateurUuid();
}

/** Tests only: makes uuid() predictable (or colliding, to provoke a write failure). */
export function definirUuid(fn: () => string): void {
  generateurUuid = fn;
}

export function reinitialiserUuid(): void {
  generateurUuid = uuidDepuisAleatoire;
}

/** SHA-256 of the UTF-8 bytes of the text, as 64 lower-case hex characters. Synchronous on
 *  purpose: it runs inside IndexedDB transactions, which commit at the first foreign await. */
export function sha256Hex(texte: string): string {
  return bytesToHex(sha256(encodeur.encode(texte)));
}

function verifierIterations(iterations: number): void {
  if (!Number.isInteger(iterations) || iterations < 1) {
    throw new Error(`Nombre d'itérations PBKDF2 invalide : ${iterations}`);
  }
}

/** PBKDF2-HMAC-SHA-256 through WebCrypto, 32-byte result in hex. */
export async function pbkdf2WebCrypto(secret: string, selHex: string, iterations: number): Promise<string> {
  verifierIterations(iterations);
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw new Error('WebCrypto indisponible');
  const cle = await subtle.importKey('raw', encodeur.encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: hexToBytes(selHex), iterations },
    cle,
    256,
  );
  return bytesToHex(new Uint8Array(bits));
}

/** The same derivation in plain JavaScript, yielding to the event loop as it goes. */
export async function pbkdf2JavaScript(secret: string, selHex: string, iterations: number): Promise<string> {
  verifierIterations(iterations);
  const cle = await pbkdf2Async(sha256, encodeur.encode(secret), hexToBytes(selHex), {
    c: iterations,
    dkLen: 32,
    asyncTick: 20,
  });
  return bytesToHex(cle);
}

/** The derivation without WebCrypto: WebAssembly where the page can run it, else JavaScript. */
export async function pbkdf2Logiciel(secret: string, selHex: string, iterations: number): Promise<string> {
  verifierIterations(iterations);
  const cle = await pbkdf2Wasm(encodeur.encode(secret), hexToBytes(selHex), iterations);
  return cle ? bytesToHex(cle) : pbkdf2JavaScript(secret, selHex, iterations);
}

/**
 * PBKDF2-HMAC-SHA-256 of the UTF-8 secret with the salt encoded by selHex: 64 hex characters.
 * WebCrypto when the page has it, the JavaScript path otherwise (or if WebCrypto refuses).
 * Rejects on a salt that is not hexadecimal or an iteration count below 1.
 */
export async function pbkdf2Sha256Hex(secret: string, selHex: string, iterations: number): Promise<string> {
  verifierIterations(iterations);
  hexToBytes(selHex); // a bad salt must fail the same way on both paths
  if (globalThis.crypto?.subtle) {
    try {
      return await pbkdf2WebCrypto(secret, selHex, iterations);
    } catch {
      /* fall through to the JavaScript path */
    }
  }
  return pbkdf2Logiciel(secret, selHex, iterations);
}

/**
 * PBKDF2-HMAC-SHA-256 of the UTF-8 phrase over raw salt bytes: the 32-byte AES-256 key.
 * WebCrypto's native derivation when the page has it (it runs off the page's thread), the
 * JavaScript path otherwise; both give the same bytes.
 */
export async function deriverCleAes256(phrase: string, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  return hexToBytes(await pbkdf2Sha256Hex(phrase, bytesToHex(sel), iterations));
}

function verifierAesGcm(cle: Uint8Array, iv: Uint8Array): void {
  if (cle.length !== 32) throw new Error('Clé AES-256 invalide (32 octets attendus).');
  if (iv.length !== 12) throw new Error('Vecteur d’initialisation AES-GCM invalide (12 octets attendus).');
}

/** Copies into an ArrayBuffer-backed array, the only kind WebCrypto's typings accept. */
const tampon = (o: Uint8Array): Uint8Array<ArrayBuffer> => new Uint8Array(o);

/** AES-256-GCM, no associated data, 128-bit tag appended to the ciphertext. */
export async function chiffrerAesGcm(cle: Uint8Array, iv: Uint8Array, clair: Uint8Array): Promise<Uint8Array> {
  verifierAesGcm(cle, iv);
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return gcm(cle, iv).encrypt(clair);
  const k = await subtle.importKey('raw', tampon(cle), 'AES-GCM', false, ['encrypt']);
  const sortie = await subtle.encrypt({ name: 'AES-GCM', iv: tampon(iv), tagLength: 128 }, k, tampon(clair));
  return new Uint8Array(sortie);
}

/** Inverse of chiffrerAesGcm. Rejects when the tag does not verify (wrong key, any changed
 *  byte of the ciphertext, tag or IV). */
export async function dechiffrerAesGcm(cle: Uint8Array, iv: Uint8Array, chiffre: Uint8Array): Promise<Uint8Array> {
  verifierAesGcm(cle, iv);
  if (chiffre.length < 16) throw new Error('Données chiffrées tronquées.');
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return gcm(cle, iv).decrypt(chiffre);
  const k = await subtle.importKey('raw', tampon(cle), 'AES-GCM', false, ['decrypt']);
  const sortie = await subtle.decrypt({ name: 'AES-GCM', iv: tampon(iv), tagLength: 128 }, k, tampon(chiffre));
  return new Uint8Array(sortie);
}
