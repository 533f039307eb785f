// Column widths of the wide records table. Each column is first given the width its content
// needs (values of the records on hand, the longest word of its header, every option of a
// status so a badge is never cut); when the frame is narrower than that, only the
// left-aligned text columns give way, down to a floor, and their texts end in "…" (the whole
// text stays in the cell's tooltip). Below the floors the table scrolls sideways.
import { champParCle } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import { largeurTexteEm } from '../formulaire/presentationChamp';
import { alignementColonne, texteCellule } from './listeModule';

export const LARGEUR_SELECTION = 40;
/** "Ouvrir" and the pencil, or "Ouvrir" alone. */
export const largeurActions = (peutEcrire: boolean) => (peutEcrire ? 132 : 88);

const TAILLE_CELLULE = 14;
const TAILLE_ENTETE = 13;
const TAILLE_BADGE = 12;
const MARGES_CELLULE = 24;
const MARGES_BADGE = 22;
const LARGEUR_MARQUE_EXEMPLE = 78;
const MINIMUM_COLONNE = 56;
const MINIMUM_TEXTE = 130;
const MAXIMUM_COLONNE = 340;
/** Records looked at for the content width: enough for the screen, cheap on every keystroke. */
export const ECHANTILLON = 200;

export interface LargeursColonnes {
  /** One width per column, in px; null for the column that takes what is left. */
  largeurs: (number | null)[];
  /** The table's width in px (selection and actions included), at least what the frame gives. */
  total: number;
}

/** Width in px of a text in the table's face at this size, bold or not; `plusLarge`, when
 *  given, is the widest of several texts, found with fewer measures. */
export type Mesure = ((texte: string, taille: number, gras: boolean) => number) & {
  plusLarge?: (textes: readonly string[], taille: number, gras: boolean) => number;
};

// Without a page to measure in: the form labels' estimate, widened for the interface's face.
export const mesureEstimee: Mesure = (texte, taille, gras) => largeurTexteEm(texte) * taille * (gras ? 1.25 : 1.15);

// Codes and numbers are read whole: they keep their width when the frame is short.
const CLE_CODE = /^(numero|num|code|ref|reference|matricule)(_|$)/i;

export function largeursColonnes(
  module: DefinitionModule,
  cles: readonly string[],
  fiches: readonly Fiche[],
  devise: string,
  peutEcrire: boolean,
  disponible: number,
  mesure: Mesure = mesureEstimee,
): LargeursColonnes {
  const echantillon = fiches.length > ECHANTILLON ? fiches.slice(0, ECHANTILLON) : fiches;
  const naturelles = cles.map((cle, index) => {
    const champ = champParCle(module, cle);
    let contenu = 0;
    if (champ?.type === 'statut') {
      for (const o of champ.options ?? []) contenu = Math.max(contenu, mesure(o, TAILLE_BADGE, true));
      contenu += MARGES_BADGE;
    } else {
      const textes = echantillon.map((f) => texteCellule(champ, f[cle], devise));
      if (mesure.plusLarge) contenu = mesure.plusLarge(textes, TAILLE_CELLULE, false);
      else for (const t of textes) contenu = Math.max(contenu, mesure(t, TAILLE_CELLULE, false));
    }
    if (index === 0 && echantillon.some((f) => f.est_exemple === true)) contenu += LARGEUR_MARQUE_EXEMPLE;
    // Headers may wrap onto two lines: only their longest word (or the sort mark) must fit.
    const mots = [...(champ?.libelle ?? cle).split(/\s+/), '[Z-A]'];
    const entete = Math.max(...mots.map((m) => mesure(m, TAILLE_ENTETE, true)));
    return Math.min(MAXIMUM_COLONNE, Math.max(MINIMUM_COLONNE, Math.ceil(Math.max(contenu, entete) + MARGES_CELLULE)));
  });
  const souples = cles.map((cle) => alignementColonne(champParCle(module, cle)) === 'gauche' && !CLE_CODE.test(cle));
  const fixe = LARGEUR_SELECTION + largeurActions(peutEcrire);
  const somme = fixe + naturelles.reduce((a, b) => a + b, 0);

  if (somme <= disponible || disponible <= 0) {
    // Room to spare: the widest text column takes it, the others keep their content width.
    let receveuse = -1;
    naturelles.forEach((l, i) => {
      if (souples[i] && (receveuse < 0 || l > naturelles[receveuse]!)) receveuse = i;
    });
    return {
      largeurs: naturelles.map((l, i) => (i === receveuse ? null : l)),
      total: Math.max(somme, disponible),
    };
  }
  const planchers = naturelles.map((l, i) => (souples[i] ? Math.min(l, MINIMUM_TEXTE) : l));
  const marge = naturelles.reduce((a, l, i) => a + (l - planchers[i]!), 0);
  const part = marge > 0 ? Math.min(1, (somme - disponible) / marge) : 0;
  const largeurs = naturelles.map((l, i) => Math.floor(l - (l - planchers[i]!) * part));
  return { largeurs, total: Math.max(disponible, fixe + largeurs.reduce((a, b) => a + b, 0)) };
}

export const memesLargeurs = (a: LargeursColonnes, b: LargeursColonnes) =>
  a.total === b.total && a.largeurs.length === b.largeurs.length && a.largeurs.every((l, i) => l === b.largeurs[i]);
