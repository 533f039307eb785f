// QR code of an invitation link: byte mode, level L, versions 1 to 8, mask 000 only, drawn as
// an SVG in a data URL. A fixed subset of QR Code model 2, small enough to check by hand.
// Input longer than version 8 holds is cut at the last whole UTF-8 character at or before
// 192 bytes, so that a reader never receives half a character.

const CAPACITE_MAX = 192;
const COULEUR_SOMBRE = '#111318';
const COULEUR_FOND = '#FFFFFF';
const MARGE = 4;
const MOT_FORMAT = 0x77c4; // level L, mask 000, after BCH coding and masking
const MOTS_VERSION: Readonly<Record<number, number>> = { 7: 0x07c94, 8: 0x085bc };

interface Caracteristiques {
  motsDonnees: number;
  motsCorrectionParBloc: number;
  blocs: number;
  alignements: readonly number[];
}

// Index = version - 1; level L values of the standard's tables.
const VERSIONS: readonly Caracteristiques[] = [
  { motsDonnees: 19, motsCorrectionParBloc: 7, blocs: 1, alignements: [] },
  { motsDonnees: 34, motsCorrectionParBloc: 10, blocs: 1, alignements: [6, 18] },
  { motsDonnees: 55, motsCorrectionParBloc: 15, blocs: 1, alignements: [6, 22] },
  { motsDonnees: 80, motsCorrectionParBloc: 20, blocs: 1, alignements: [6, 26] },
  { motsDonnees: 108, motsCorrectionParBloc: 26, blocs: 1, alignements: [6, 30] },
  { motsDonnees: 136, motsCorrectionParBloc: 18, blocs: 2, alignements: [6, 34] },
  { motsDonnees: 156, motsCorrectionParBloc: 20, blocs: 2, alignements: [6, 22, 38] },
  { motsDonnees: 194, motsCorrectionParBloc: 24, blocs: 2, alignements: [6, 24, 42] },
];

/** Bytes of text a version holds (data codewords minus mode, count and terminator). */
export function capaciteVersion(version: number): number {
  return VERSIONS[version - 1]!.motsDonnees - 2;
}

// GF(256) with polynomial 285: exponent and logarithm tables, built once.
const EXP = new Uint8Array(512);
const LOG = new Uint8Array(256);
{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= 0x11d;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255]!;
}

const multiplier = (a: number, b: number) => (a === 0 || b === 0 ? 0 : EXP[LOG[a]! + LOG[b]!]!);

/** Generator of degree n with roots α^0 … α^(n-1), highest coefficient (1) left out. */
function generateur(n: number): number[] {
  const g = new Array<number>(n).fill(0);
  g[n - 1] = 1;
  let racine = 1;
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      // The last coefficient has no successor: it only takes the product.
      g[j] = multiplier(g[j]!, racine) ^ (g[j + 1] ?? 0);
    }
    racine = multiplier(racine, 2);
  }
  return g;
}

function correction(donnees: readonly number[], n: number): number[] {
  const g = generateur(n);
  const reste = new Array<number>(n).fill(0);
  for (const octet of donnees) {
    const facteur = octet ^ reste.shift()!;
    reste.push(0);
    for (let i = 0; i < n; i++) reste[i] = reste[i]! ^ multiplier(g[i]!, facteur);
  }
  return reste;
}

/** The UTF-8 bytes of the text, cut at the last whole character within `max` bytes. */
export function octetsTronques(texte: string, max = CAPACITE_MAX): Uint8Array {
  const octets = new TextEncoder().encode(texte);
  if (octets.length <= max) return octets;
  let fin = max;
  while (fin > 0 && (octets[fin]! & 0xc0) === 0x80) fin--;
  return octets.slice(0, fin);
}

export function versionPour(nombreOctets: number): number {
  for (let v = 1; v <= VERSIONS.length; v++) if (nombreOctets <= capaciteVersion(v)) return v;
  return VERSIONS.length;
}

function motsDeCode(octets: Uint8Array, c: Caracteristiques): number[] {
  const bits: number[] = [];
  const ajouter = (valeur: number, longueur: number) => {
    for (let i = longueur - 1; i >= 0; i--) bits.push((valeur >>> i) & 1);
  };
  ajouter(0b0100, 4);
  ajouter(octets.length, 8);
  for (const o of octets) ajouter(o, 8);
  const capaciteBits = c.motsDonnees * 8;
  ajouter(0, Math.min(4, capaciteBits - bits.length));
  ajouter(0, (8 - (bits.length % 8)) % 8);
  const donnees: number[] = [];
  for (let i = 0; i < bits.length; i += 8) donnees.push(bits.slice(i, i + 8).reduce((a, b) => (a << 1) | b, 0));
  for (let bourrage = 0xec; donnees.length < c.motsDonnees; bourrage ^= 0xec ^ 0x11) donnees.push(bourrage);

  const longueurBloc = c.motsDonnees / c.blocs;
  const blocs: number[][] = [];
  for (let b = 0; b < c.blocs; b++) blocs.push(donnees.slice(b * longueurBloc, (b + 1) * longueurBloc));
  const corrections = blocs.map((bloc) => correction(bloc, c.motsCorrectionParBloc));
  const resultat: number[] = [];
  for (let i = 0; i < longueurBloc; i++) for (const bloc of blocs) resultat.push(bloc[i]!);
  for (let i = 0; i < c.motsCorrectionParBloc; i++) for (const ec of corrections) resultat.push(ec[i]!);
  return resultat;
}

/** The symbol's modules (true = dark), row by row, for the text's version. */
export function matriceQr(texte: string): { version: number; modules: boolean[][] } {
  const octets = octetsTronques(texte);
  const version = versionPour(octets.length);
  const c = VERSIONS[version - 1]!;
  const taille = version * 4 + 17;
  const modules = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
  const fonction = Array.from({ length: taille }, () => new Array<boolean>(taille).fill(false));
  const poser = (ligne: number, colonne: number, sombre: boolean) => {
    modules[ligne]![colonne] = sombre;
    fonction[ligne]![colonne] = true;
  };

  for (let i = 0; i < taille; i++) {
    poser(6, i, i % 2 === 0);
    poser(i, 6, i % 2 === 0);
  }
  for (const [lc, cc] of [
    [3, 3],
    [3, taille - 4],
    [taille - 4, 3],
  ] as const) {
    for (let dl = -4; dl <= 4; dl++) {
      for (let dc = -4; dc <= 4; dc++) {
        const l = lc + dl;
        const col = cc + dc;
        if (l < 0 || l >= taille || col < 0 || col >= taille) continue;
        const d = Math.max(Math.abs(dl), Math.abs(dc));
        poser(l, col, d !== 2 && d !== 4);
      }
    }
  }
  const centres = c.alignements;
  const dernier = centres.length - 1;
  centres.forEach((l, i) =>
    centres.forEach((col, j) => {
      if ((i === 0 && j === 0) || (i === 0 && j === dernier) || (i === dernier && j === 0)) return;
      for (let dl = -2; dl <= 2; dl++)
        for (let dc = -2; dc <= 2; dc++) poser(l + dl, col + dc, Math.max(Math.abs(dl), Math.abs(dc)) !== 1);
    }),
  );

  const bit = (mot: number, i: number) => ((mot >>> i) & 1) === 1;
  for (let i = 0; i <= 5; i++) poser(i, 8, bit(MOT_FORMAT, i));
  poser(7, 8, bit(MOT_FORMAT, 6));
  poser(8, 8, bit(MOT_FORMAT, 7));
  poser(8, 7, bit(MOT_FORMAT, 8));
  for (let i = 9; i < 15; i++) poser(8, 14 - i, bit(MOT_FORMAT, i));
  for (let i = 0; i < 8; i++) poser(8, taille - 1 - i, bit(MOT_FORMAT, i));
  for (let i = 8; i < 15; i++) poser(taille - 15 + i, 8, bit(MOT_FORMAT, i));
  poser(taille - 8, 8, true);

  const motVersion = MOTS_VERSION[version];
  if (motVersion !== undefined) {
    for (let i = 0; i < 18; i++) {
      const b = bit(motVersion, i);
      poser(Math.floor(i / 3), taille - 11 + (i % 3), b);
      poser(taille - 11 + (i % 3), Math.floor(i / 3), b);
    }
  }

  const mots = motsDeCode(octets, c);
  const totalBits = mots.length * 8;
  let i = 0;
  for (let droite = taille - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    const montant = ((droite + 1) & 2) === 0;
    for (let pas = 0; pas < taille; pas++) {
      const ligne = montant ? taille - 1 - pas : pas;
      for (let j = 0; j < 2; j++) {
        const colonne = droite - j;
        if (fonction[ligne]![colonne]) continue;
        const sombre = i < totalBits && ((mots[i >>> 3]! >>> (7 - (i & 7))) & 1) === 1;
        if (i < totalBits) i++;
        modules[ligne]![colonne] = sombre !== ((ligne + colonne) % 2 === 0);
      }
    }
  }
  return { version, modules };
}

/**
 * The QR code of `texte` as a data URL of an SVG image `taille` CSS pixels wide and high.
 * Never fails: any input gives a symbol of version 1 to 8.
 */
export function genererQrCodeSvg(texte: unknown, taille = 220): string {
  const { modules } = matriceQr(texte === undefined || texte === null ? '' : String(texte));
  const n = modules.length + 2 * MARGE;
  let chemin = '';
  modules.forEach((ligne, y) =>
    ligne.forEach((sombre, x) => {
      if (sombre) chemin += `M${x + MARGE},${y + MARGE}h1v1h-1z`;
    }),
  );
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taille}" height="${taille}" viewBox="0 0 ${n} ${n}">` +
    `<rect width="100%" height="100%" fill="${COULEUR_FOND}"/><path fill="${COULEUR_SOMBRE}" d="${chemin}"/></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
