import { afterEach, describe, expect, it, vi } from 'vitest';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { EMPREINTE_SOURCE } from './wasm/pbkdf2Module';
import { pbkdf2Wasm } from './pbkdf2Wasm';
import {
  octetsAleatoires,
  pbkdf2JavaScript,
  pbkdf2Logiciel,
  pbkdf2Sha256Hex,
  pbkdf2WebCrypto,
  sha256Hex,
  uuid,
  uuidDepuisAleatoire,
} from './crypto';

const hex = (t: string) => Buffer.from(t, 'utf8').toString('hex');

// Published PBKDF2-HMAC-SHA-256 vectors; RFC 7914 §11 gives 64 bytes, the first 32 are block 1.
const VECTEURS: [string, string, number, string][] = [
  ['password', 'salt', 1, '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b'],
  ['password', 'salt', 2, 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43'],
  ['password', 'salt', 4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a'],
  ['passwd', 'salt', 1, '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc'],
];

afterEach(() => vi.unstubAllGlobals());

/** What a page served over plain http sees: getRandomValues only. */
function cryptoNonSecurise() {
  const reel = globalThis.crypto;
  vi.stubGlobal('crypto', { getRandomValues: <T extends ArrayBufferView>(a: T) => reel.getRandomValues(a as never) });
}

const enHex = (o: Uint8Array | null) => (o ? Buffer.from(o).toString('hex') : null);

describe('PBKDF2-HMAC-SHA-256', () => {
  it.each(VECTEURS)('%s / %s / c=%i sur les trois chemins', async (p, s, c, attendu) => {
    expect(await pbkdf2WebCrypto(p, hex(s), c)).toBe(attendu);
    expect(await pbkdf2JavaScript(p, hex(s), c)).toBe(attendu);
    expect(enHex(await pbkdf2Wasm(Buffer.from(p), Buffer.from(s), c))).toBe(attendu);
  });

  it('les trois chemins concordent : secrets UTF-8, clés de plus d’un bloc, sels de toutes tailles', async () => {
    // 0, 55, 56, 64 and 119 salt bytes cross the padding boundaries of the first block.
    const secrets = ['123456', 'Mot de passe é€ 😀', '', '000000', 'k'.repeat(64), 'K'.repeat(200)];
    for (const [i, secret] of secrets.entries()) {
      const sel = Buffer.from(octetsAleatoires([16, 0, 55, 56, 64, 119][i]!)).toString('hex');
      const web = await pbkdf2WebCrypto(secret, sel, 7);
      expect(await pbkdf2JavaScript(secret, sel, 7)).toBe(web);
      expect(await pbkdf2Logiciel(secret, sel, 7)).toBe(web);
    }
  });

  it('WebAssembly : dérivations simultanées sans mélange, repli JavaScript sans WebAssembly', async () => {
    const [a, b] = await Promise.all([pbkdf2Logiciel('1111', '00', 50_000), pbkdf2Logiciel('2222', '01', 50_001)]);
    expect(a).toBe(await pbkdf2WebCrypto('1111', '00', 50_000));
    expect(b).toBe(await pbkdf2WebCrypto('2222', '01', 50_001));
    // A secret and salt beyond the module's buffer take the JavaScript path.
    const long = 'x'.repeat(9000);
    expect(await pbkdf2Wasm(Buffer.from(long), Buffer.from('s'), 2)).toBeNull();
    expect(await pbkdf2Logiciel(long, '73', 2)).toBe(await pbkdf2WebCrypto(long, '73', 2));
  });

  it('le module WebAssembly vient du source actuel (scripts/pbkdf2-wasm.sh)', () => {
    const source = readFileSync(new URL('./wasm/pbkdf2.c', import.meta.url));
    expect(createHash('sha256').update(source).digest('hex')).toBe(EMPREINTE_SOURCE);
  });

  it('600 000 itérations : même empreinte par WebCrypto, WebAssembly et JavaScript', async () => {
    const sel = '00112233445566778899aabbccddeeff';
    const web = await pbkdf2WebCrypto('482913', sel, 600000);
    expect(web).toMatch(/^[0-9a-f]{64}$/);
    expect(await pbkdf2Logiciel('482913', sel, 600000)).toBe(web);
    expect(await pbkdf2JavaScript('482913', sel, 600000)).toBe(web);
  });

  it('sans crypto.subtle (http sur le réseau local) le repli donne le même résultat', async () => {
    const attendu = VECTEURS[1]![3];
    cryptoNonSecurise();
    expect(globalThis.crypto.subtle).toBeUndefined();
    expect(await pbkdf2Sha256Hex('password', hex('salt'), 2)).toBe(attendu);
  });

  it.each([
    ['un sel non hexadécimal', 'zz', 1],
    ['zéro itération', '00', 0],
  ])('refuse %s', async (_cas, sel, c) => {
    await expect(pbkdf2Sha256Hex('123456', sel, c)).rejects.toThrow();
  });
});

describe('aléa et empreintes', () => {
  const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('uuid v4 avec et sans crypto.randomUUID', () => {
    expect(uuid()).toMatch(V4);
    const vus = new Set(Array.from({ length: 200 }, () => uuidDepuisAleatoire()));
    expect(vus.size).toBe(200);
    for (const u of vus) expect(u).toMatch(V4);
    cryptoNonSecurise();
    expect(globalThis.crypto.randomUUID).toBeUndefined();
    expect(uuid()).toMatch(V4);
  });

  it('octetsAleatoires au-delà de la limite de 65 536 octets par appel', () => {
    expect(octetsAleatoires(70000).length).toBe(70000);
  });

  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
  ])('sha256Hex(%j)', (texte, attendu) => {
    expect(sha256Hex(texte)).toBe(attendu);
  });
});
