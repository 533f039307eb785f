import { describe, expect, it } from 'vitest';
import { extraireTableauOctets, octetsEnBase64, octetsTableauIndente } from './format';

describe('base64 des fichiers produits', () => {
  it.each([0, 1, 2, 3, 4, 5, 6, 7, 100, 3 * (1 << 20) + 1])('%i octets : comme Buffer', async (n) => {
    const octets = new Uint8Array(n).map((_, i) => (i * 131 + 7) % 256);
    expect(await octetsEnBase64(octets)).toBe(Buffer.from(octets).toString('base64'));
  });
});

describe('tableau d’octets indenté', () => {
  it.each([0, 1, 2, 3])('niveau %i : comme JSON.stringify', async (niveau) => {
    const octets = new Uint8Array([0, 9, 10, 99, 100, 255]);
    let attendu = JSON.stringify(Array.from(octets), null, 2);
    attendu = attendu.replace(/\n/g, '\n' + '  '.repeat(niveau));
    expect(new TextDecoder().decode(await octetsTableauIndente(octets, niveau))).toBe(attendu);
  });
});

describe('lecture rapide de « donnees »', () => {
  it.each([
    ['{"donnees":[1,2,255],"iv":[1]}', [1, 2, 255], '{"donnees":[],"iv":[1]}'],
    ['{\n  "donnees" :\n [ 0 ,\r\n\t7 ]\n}', [0, 7], '{\n  "donnees" :\n []\n}'],
    ['{"donnees": []}', [], '{"donnees": []}'],
  ])('%j', async (texte, octets, reste) => {
    const r = await extraireTableauOctets(texte, 'donnees');
    expect(r && { octets: [...r.octets], reste: r.reste }).toEqual({ octets, reste });
  });

  it.each([
    '{"version":1}',
    '{"donnees":[1,256]}',
    '{"donnees":[1,-2]}',
    '{"donnees":[1.5]}',
    '{"donnees":[1e2]}',
    '{"donnees":[0001]}',
    '{"donnees":["1"]}',
    '{"donnees":[1,,2]}',
    '{"donnees":[1,2',
    '{"donnees":{"a":1}}',
  ])('%j : pas de lecture rapide (le JSON complet décide)', async (texte) => {
    expect(await extraireTableauOctets(texte, 'donnees')).toBeNull();
  });
});
