// PBKDF2-HMAC-SHA-256 through a small WebAssembly module (wasm/pbkdf2.c), for pages without
// WebCrypto: a phone on the clinic's plain-http Wi-Fi signs in about twice as fast as with the
// JavaScript path. Answers null wherever WebAssembly is missing or refused by the page's
// policy, so that the caller falls back to JavaScript; the hashes are the same on every path.
import { MODULE_BASE64 } from './wasm/pbkdf2Module';

interface ModulePbkdf2 {
  memory: WebAssembly.Memory;
  tampon(): number;
  resultat(): number;
  preparer(longueurSecret: number, longueurSel: number): number;
  iterer(n: number): void;
}

/** Iterations between two hand-backs to the event loop: a few tens of ms on a slow phone. */
const TRANCHE = 20_000;

let chargement: Promise<ModulePbkdf2 | null> | null = null;
// The module keeps one derivation's state: derivations wait for each other.
let file: Promise<unknown> = Promise.resolve();

function octets(base64: string): Uint8Array<ArrayBuffer> {
  const binaire = atob(base64);
  const sortie = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) sortie[i] = binaire.charCodeAt(i);
  return sortie;
}

function charger(): Promise<ModulePbkdf2 | null> {
  chargement ??= (async () => {
    try {
      if (typeof WebAssembly === 'undefined') return null;
      const { instance } = await WebAssembly.instantiate(octets(MODULE_BASE64));
      return instance.exports as unknown as ModulePbkdf2;
    } catch {
      return null;
    }
  })();
  return chargement;
}

const cederLaMain = () => new Promise<void>((r) => setTimeout(r, 0));

async function deriver(m: ModulePbkdf2, secret: Uint8Array, sel: Uint8Array, iterations: number) {
  const debut = m.tampon();
  const memoire = new Uint8Array(m.memory.buffer);
  memoire.set(secret, debut);
  memoire.set(sel, debut + secret.length);
  if (m.preparer(secret.length, sel.length) !== 0) return null;
  for (let reste = iterations - 1; reste > 0; reste -= TRANCHE) {
    m.iterer(Math.min(reste, TRANCHE));
    if (reste > TRANCHE) await cederLaMain();
  }
  return new Uint8Array(m.memory.buffer, m.resultat(), 32).slice();
}

/**
 * The 32-byte derived key, or null when WebAssembly cannot run here or the secret and salt
 * exceed the module's 8 KB buffer. `iterations` is at least 1 (checked by the caller).
 */
export async function pbkdf2Wasm(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array | null> {
  const m = await charger();
  if (!m) return null;
  const tour = file.then(() => deriver(m, secret, sel, iterations));
  file = tour.catch(() => undefined);
  return tour;
}
