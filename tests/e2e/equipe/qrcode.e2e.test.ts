// The invitation QR code against a real reader: each symbol is rendered to PNG (rsvg-convert)
// and decoded by zbarimg, which must give back the exact bytes that were encoded.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { genererQrCodeSvg, matriceQr } from '../../../client/team/qrcode';

const dossier = mkdtempSync(join(tmpdir(), 'korval-qr-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const PREFIXE = 'data:image/svg+xml;charset=utf-8,';

function svgDe(texte: string): string {
  const url = genererQrCodeSvg(texte, 400);
  expect(url.startsWith(PREFIXE)).toBe(true);
  return decodeURIComponent(url.slice(PREFIXE.length));
}

/** What zbarimg reads from the rendered symbol, as raw bytes. */
function lire(texte: string, nom: string): Buffer {
  const svg = join(dossier, `${nom}.svg`);
  const png = join(dossier, `${nom}.png`);
  writeFileSync(svg, svgDe(texte));
  execFileSync('rsvg-convert', ['--background-color', 'white', '-o', png, svg], { stdio: 'ignore' });
  const sortie = execFileSync('zbarimg', ['--raw', '-q', '-Sbinary', png], { stdio: ['ignore', 'pipe', 'ignore'] });
  return sortie;
}

// Texts of a given UTF-8 length that look like invitation links.
const texteDe = (n: number) => 'http://192.168.1.20:47820/rejoindre-equipe?invite=012345&'.repeat(5).slice(0, n);

describe('lecture par un vrai lecteur', () => {
  it.each([
    [0, 1],
    [17, 1],
    [18, 2],
    [53, 3],
    [78, 4],
    [106, 5],
    [134, 6],
    [154, 7],
    [192, 8],
  ])('%i octets : version %i, texte exact', (n, version) => {
    const texte = texteDe(n);
    expect(Buffer.byteLength(texte)).toBe(n);
    expect(matriceQr(texte).version).toBe(version);
    expect(lire(texte, `n${n}`).toString('utf8')).toBe(texte);
  });

  it('193 octets : version 8, les 192 premiers octets', () => {
    const texte = texteDe(193);
    expect(matriceQr(texte).version).toBe(8);
    expect(lire(texte, 'n193').toString('utf8')).toBe(texte.slice(0, 192));
  });

  it.each([
    ['accents', 'Équipe de Pointe-Noire : infirmière, médecin, caissière — àâçéèêëîïôûùüÿœ', undefined],
    // 95 two-byte letters then one more: byte 192 would split the 97th letter in two.
    ['coupure au dernier caractère entier', 'a' + 'é'.repeat(96), 'a' + 'é'.repeat(95)],
    ['lingala', 'Mbɔ́tɛ ! Boyei malamu na ekipi ya lopitalo, ɛ́ɔ́', undefined],
  ])('%s', (nom, texte, attendu) => {
    const lu = lire(texte, nom.replace(/\W/g, '_'));
    expect(lu.toString('utf8')).toBe(attendu ?? texte);
    expect(Buffer.from(lu.toString('utf8'), 'utf8').equals(lu)).toBe(true); // valid UTF-8
  });
});

describe('forme du SVG', () => {
  it.each([
    ['', '0 0 29 29'],
    [texteDe(192), '0 0 57 57'],
  ])('viewBox pour %j', (texte, viewBox) => {
    const svg = svgDe(texte);
    expect(svg).toContain(`viewBox="${viewBox}"`);
    expect(svg).toMatch(
      /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="400" height="400" viewBox="[^"]+"><rect width="100%" height="100%" fill="#FFFFFF"\/><path fill="#111318" d="(M\d+,\d+h1v1h-1z)+"\/><\/svg>$/,
    );
  });

  it('le module du coin haut gauche du motif de repérage est le premier carré', () => {
    expect(svgDe('x')).toContain('d="M4,4h1v1h-1zM5,4h1v1h-1z');
  });

  it('encode la donnée comme composant d’URI', () => {
    const url = genererQrCodeSvg('a', 200);
    expect(url).not.toMatch(/[<>"# ]/);
    expect(url).toContain('%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%20width%3D%22200%22');
  });
});
