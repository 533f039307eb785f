// Printing in the desktop window, whose web view prints its own page, not a frame of it: the
// print page is placed in the document inside a zone shown only on paper, with its styles
// limited to print, so that nothing of the application's screen is printed. The message comes
// from the window's answer, after its print dialog was shown.
import { imprimerParLaFenetre } from '../platform/pontNatif';
import type { DocumentA4 } from './documentA4';
import { construirePageImpression, MSG_IMPRESSION_ENVOYEE, type ResultatImpression } from './impression';

export const MSG_IMPRESSION_ANNULEE = 'Impression annulée : rien n’a été envoyé à l’imprimante.';
export const MSG_IMPRESSION_SANS_DIALOGUE =
  "Impression impossible : la fenêtre d'impression du système ne s'est pas ouverte.";

export const CLASSE_ZONE_IMPRESSION = 'korval-zone-impression';

/** The print page's styles and body, turned into one zone of the application's document. */
export function zoneImpression(page: string, document: Document): HTMLElement {
  const source = new DOMParser().parseFromString(page, 'text/html');
  const styles = [...source.querySelectorAll('style')].map((s) => s.textContent ?? '').join('\n');
  const zone = document.createElement('div');
  zone.className = CLASSE_ZONE_IMPRESSION;
  zone.setAttribute('aria-hidden', 'true');
  const style = document.createElement('style');
  style.textContent = `@media screen { .${CLASSE_ZONE_IMPRESSION} { display: none !important; } }
@media print {
body > :not(.${CLASSE_ZONE_IMPRESSION}) { display: none !important; }
${styles}
}`;
  zone.appendChild(style);
  for (const n of [...source.body.childNodes]) zone.appendChild(document.importNode(n, true));
  return zone;
}

/** Puts the print page in the document; gives back how to take it out. */
function poserZone(page: string): () => void {
  const zone = zoneImpression(page, document);
  document.body.appendChild(zone);
  return () => zone.remove();
}

/** Prints through the window's own dialog; the zone is removed whatever happens. */
export async function imprimerDansLaFenetre(
  doc: DocumentA4,
  imprimer: () => Promise<string> = () => imprimerParLaFenetre(),
  poser: (page: string) => () => void = poserZone,
): Promise<ResultatImpression> {
  const retirer = poser(construirePageImpression(doc));
  try {
    const reponse = await imprimer();
    if (reponse === 'imprimer') return { ok: true, message: MSG_IMPRESSION_ENVOYEE };
    if (reponse === 'annuler') return { ok: true, message: MSG_IMPRESSION_ANNULEE };
    if (reponse.startsWith('erreur')) return { ok: false, message: `Erreur impression : ${reponse.slice(7).trim()}` };
    return { ok: false, message: MSG_IMPRESSION_SANS_DIALOGUE };
  } finally {
    retirer();
  }
}
