// Fits the application name into the phone header: shrink the font, then tighten the
// letter spacing, then shrink again, stopping as soon as the text fits.

export interface PasAjustement {
  taillePx: number;
  espacementEm: number;
}

const MAX_PAS = 60;
const DEPART: PasAjustement = { taillePx: 16.5, espacementEm: 0 };
const arrondi = (n: number) => Math.round(n * 1000) / 1000;

/** Every setting tried, in order, the first one being the starting size. */
export function pasAjustement(): PasAjustement[] {
  const pas: PasAjustement[] = [DEPART];
  let taille = DEPART.taillePx;
  let espacement = 0;
  while (taille > 11.2) {
    taille = arrondi(Math.max(11.2, taille - 0.4));
    pas.push({ taillePx: taille, espacementEm: 0 });
  }
  while (espacement > -0.04) {
    espacement = arrondi(Math.max(-0.04, espacement - 0.005));
    pas.push({ taillePx: taille, espacementEm: espacement });
  }
  while (taille > 10) {
    taille = arrondi(Math.max(10, taille - 0.3));
    pas.push({ taillePx: taille, espacementEm: espacement });
  }
  return pas.slice(0, MAX_PAS + 1);
}

/** The first setting for which `tient` says the text fits, else the last one tried. */
export function choisirAjustement(tient: (pas: PasAjustement) => boolean): PasAjustement {
  const pas = pasAjustement();
  let dernier = DEPART;
  for (const p of pas) {
    if (tient(p)) return p;
    dernier = p;
  }
  return dernier;
}

/** Applies the fitting to a title element (phones), or removes it (other displays). */
export function ajusterTitre(element: HTMLElement | null, telephone: boolean): void {
  if (!element) return;
  if (!telephone) {
    element.style.removeProperty('font-size');
    element.style.removeProperty('letter-spacing');
    return;
  }
  if (element.clientWidth < 40) return;
  // scrollWidth is rounded to whole pixels: a text a fraction wider than its box would
  // pass and still show an ellipsis, so the text's own width is measured.
  const texte = document.createRange();
  texte.selectNodeContents(element);
  choisirAjustement(({ taillePx, espacementEm }) => {
    element.style.fontSize = `${taillePx}px`;
    element.style.letterSpacing = `${espacementEm}em`;
    return texte.getBoundingClientRect().width <= element.clientWidth;
  });
}
