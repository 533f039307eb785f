// Texts measured in the page's own face, so column widths hold in any browser or window. Each
// width is kept per face and text: the widths follow the records in view, a keystroke in the
// search brings back mostly texts already measured, and shaping a text costs far more than
// finding its width again. For the widest of a column, the sum of the characters' widths
// (each measured once per face) picks the few texts worth measuring.
import { plusLarge } from './largeurMax';
import { mesureEstimee, type Mesure } from './largeursColonnes';

let contexteMesure: CanvasRenderingContext2D | null | undefined;
let famille = '';
let police = '';
const connues = new Map<string, Map<string, number>>();
/** Texts kept per face; past this the face's widths start again. */
const MAX_PAR_POLICE = 20000;
/** Characters up to Latin Extended-B have an advance of their own in the estimate. */
const FIN_AVANCES = 0x250;
const avances = new Map<string, Float64Array>();

function contexte(): CanvasRenderingContext2D | null {
  if (contexteMesure === undefined) {
    contexteMesure = document.createElement('canvas').getContext('2d');
    famille = getComputedStyle(document.body).fontFamily || 'sans-serif';
  }
  return contexteMesure;
}

const faceVoulue = (taille: number, gras: boolean) => `${gras ? 700 : 400} ${taille}px ${famille}`;

function mesurer(ctx: CanvasRenderingContext2D, voulue: string, texte: string): number {
  if (voulue !== police) ctx.font = police = voulue;
  return ctx.measureText(texte).width;
}

function largeursDe(voulue: string): Map<string, number> {
  let largeurs = connues.get(voulue);
  if (!largeurs) connues.set(voulue, (largeurs = new Map()));
  return largeurs;
}

export const mesureTexte: Mesure = (texte, taille, gras) => {
  const ctx = contexte();
  if (!ctx) return mesureEstimee(texte, taille, gras);
  const largeurs = largeursDe(faceVoulue(taille, gras));
  let largeur = largeurs.get(texte);
  if (largeur === undefined) {
    largeur = mesurer(ctx, faceVoulue(taille, gras), texte);
    if (largeurs.size >= MAX_PAR_POLICE) largeurs.clear();
    largeurs.set(texte, largeur);
  }
  return largeur;
};

/** Sum of the characters' advances; undefined for a character outside the table. */
function estimer(ctx: CanvasRenderingContext2D, voulue: string, texte: string): number | undefined {
  let table = avances.get(voulue);
  if (!table) avances.set(voulue, (table = new Float64Array(FIN_AVANCES).fill(-1)));
  let somme = 0;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c >= FIN_AVANCES) return undefined;
    let a = table[c]!;
    if (a < 0) a = table[c] = mesurer(ctx, voulue, texte[i]!);
    somme += a;
  }
  return somme;
}

mesureTexte.plusLarge = (textes, taille, gras) => {
  const ctx = contexte();
  const exacte = (t: string) => mesureTexte(t, taille, gras);
  if (!ctx) return plusLarge(textes, exacte, () => undefined);
  const voulue = faceVoulue(taille, gras);
  const largeurs = largeursDe(voulue);
  // A text already measured costs nothing: no estimate needed.
  return plusLarge(textes, exacte, (t) => (largeurs.has(t) ? undefined : estimer(ctx, voulue, t)));
};
