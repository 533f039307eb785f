// Texts measured in the page's own face, so column widths hold in any browser or window. Each
// width is kept per face and text: the widths follow the records in view, a keystroke in the
// search brings back mostly texts already measured, and shaping a text costs far more than
// finding its width again.
import { mesureEstimee, type Mesure } from './largeursColonnes';

let contexteMesure: CanvasRenderingContext2D | null | undefined;
let famille = '';
let police = '';
const connues = new Map<string, Map<string, number>>();
/** Texts kept per face; past this the face's widths start again. */
const MAX_PAR_POLICE = 20000;

export const mesureTexte: Mesure = (texte, taille, gras) => {
  if (contexteMesure === undefined) {
    contexteMesure = document.createElement('canvas').getContext('2d');
    famille = getComputedStyle(document.body).fontFamily || 'sans-serif';
  }
  if (!contexteMesure) return mesureEstimee(texte, taille, gras);
  const voulue = `${gras ? 700 : 400} ${taille}px ${famille}`;
  let largeurs = connues.get(voulue);
  if (!largeurs) connues.set(voulue, (largeurs = new Map()));
  let largeur = largeurs.get(texte);
  if (largeur === undefined) {
    if (voulue !== police) contexteMesure.font = police = voulue;
    largeur = contexteMesure.measureText(texte).width;
    if (largeurs.size >= MAX_PAR_POLICE) largeurs.clear();
    largeurs.set(texte, largeur);
  }
  return largeur;
};
