// Display classes of the page: phone-class display and the on-screen keyboard. The tests
// are pure; `mesurerFenetre` reads the browser once for them.

export interface Fenetre {
  largeur: number;
  hauteur: number;
  pointeurGrossier: boolean;
}

export const LARGEUR_MAX_TELEPHONE = 639;
export const LARGEUR_ORDINATEUR = 1024;

/** Width at most 639 px, or a coarse pointer held sideways (height ≤ 500, width ≤ 920). */
export function estAffichageTelephone({ largeur, hauteur, pointeurGrossier }: Fenetre): boolean {
  return largeur <= LARGEUR_MAX_TELEPHONE || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

export function mesurerFenetre(): Fenetre {
  const grossier = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  return { largeur: window.innerWidth, hauteur: window.innerHeight, pointeurGrossier: grossier };
}

export const estTelephoneCourant = (): boolean =>
  typeof window !== 'undefined' && estAffichageTelephone(mesurerFenetre());

export interface EtatClavier {
  largeur: number;
  hauteurVisible: number;
  hauteurFenetre: number;
  /** Tag name (upper case) and type of the focused element, if any. */
  focus: { balise: string; type?: string } | null;
}

const TYPES_SANS_CLAVIER = new Set(['checkbox', 'range', 'file']);

/** Phones only: the visible viewport is below 78 % of the window, or a text field has focus. */
export function clavierOuvert({ largeur, hauteurVisible, hauteurFenetre, focus }: EtatClavier): boolean {
  if (largeur >= 640) return false;
  if (hauteurVisible < hauteurFenetre * 0.78) return true;
  if (!focus) return false;
  if (focus.balise === 'TEXTAREA' || focus.balise === 'SELECT') return true;
  return focus.balise === 'INPUT' && !TYPES_SANS_CLAVIER.has((focus.type ?? 'text').toLowerCase());
}
