// The A4 print page of a DocumentA4 (one self-contained HTML page) and its printing through a
// hidden frame, so that nothing of the application's own screen is printed. Every text of the
// document is HTML-escaped; only image data URLs go into attributes, and only image ones.
import { PADDING_ECRAN, type AlignementCellule, type Densite } from './alignement';
import type { DocumentA4 } from './documentA4';
import {
  fonctionSignataire,
  imagesSignature,
  logoDocument,
  lignesEnteteDroite,
  nomSignataire,
  phraseSignature,
} from './miseEnPage';
import { formatA4, geometrieA4 } from './orientation';

export function echapperHtml(texte: unknown): string {
  return String(texte ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

/** An image data URL as an attribute value; anything that is not one is left out. */
export function srcImage(dataUrl: string | undefined): string | null {
  if (
    typeof dataUrl !== 'string' ||
    !/^data:image\/(png|jpe?g|webp|gif|svg\+xml);base64,[A-Za-z0-9+/=\s]*$/i.test(dataUrl)
  )
    return null;
  return echapperHtml(dataUrl);
}

function styleCellule(h: string, v: string, pad: Densite | undefined, densite: Densite): string {
  // Centred and right-aligned cells (codes, dates, amounts) stay on one line.
  const ligne = h === 'left' ? '' : ';white-space:nowrap';
  return `text-align:${h};vertical-align:${v};padding:${PADDING_ECRAN[pad ?? densite] ?? PADDING_ECRAN.normal}${ligne}`;
}

const styleDe = (doc: DocumentA4, a: AlignementCellule | undefined, i: number, densite: Densite) =>
  styleCellule(a?.h ?? doc.alignements?.[i] ?? 'left', a?.v ?? 'middle', a?.pad, densite);

function tableau(doc: DocumentA4): string {
  if (!doc.entetes.length) return '';
  const densite = doc.densiteTableau ?? 'normal';
  const tete = doc.entetes
    .map((t, i) => `<th style="${styleDe(doc, doc.alignementsEntetes?.[i], i, densite)}">${echapperHtml(t)}</th>`)
    .join('');
  const corps = doc.lignes
    .map(
      (ligne, r) =>
        `<tr${doc.hauteurLigneMinPt ? ` style="height: ${doc.hauteurLigneMinPt}pt"` : ''}>${doc.entetes
          .map(
            (_, i) =>
              `<td style="${styleDe(doc, doc.alignementsCellules?.[r]?.[i], i, densite)}">${echapperHtml(ligne[i] ?? '')}</td>`,
          )
          .join('')}</tr>`,
    )
    .join('\n');
  const totaux = doc.ligneTotaux?.length
    ? `<tr class="tot">${doc.entetes
        .map(
          (_, i) =>
            `<td style="${styleCellule(doc.alignements?.[i] ?? 'left', 'middle', undefined, densite)}"><b>${echapperHtml(doc.ligneTotaux![i] ?? '')}</b></td>`,
        )
        .join('')}</tr>`
    : '';
  return `<table><thead><tr>${tete}</tr></thead><tbody>\n${corps}\n${totaux}</tbody></table>`;
}

function signature(doc: DocumentA4): string {
  if (!doc.signable) return '';
  const { signature: sig, cachet } = imagesSignature(doc);
  const srcSig = srcImage(sig);
  const srcCachet = srcImage(cachet);
  const images =
    srcSig || srcCachet
      ? `<div class="imgs">${srcSig ? `<img class="sig" src="${srcSig}" alt="Signature" />` : ''}${srcCachet ? `<img class="cachet" src="${srcCachet}" alt="Cachet" />` : ''}</div><div class="importee">Signature importée</div>`
      : '<div class="manuscrit">Signature et cachet</div>';
  const nom = nomSignataire(doc);
  return `<div class="signature"><div>${echapperHtml(phraseSignature(doc))}</div><div class="fonction">${echapperHtml(fonctionSignataire(doc))}</div>${images}${nom ? `<div class="nom">${echapperHtml(nom)}</div>` : ''}</div>`;
}

export function construirePageImpression(doc: DocumentA4): string {
  const geo = geometrieA4(doc.orientation);
  const paysage = doc.orientation === 'landscape';
  const logo = srcImage(logoDocument(doc));
  const droite = lignesEnteteDroite(doc).map(echapperHtml).join('<br />');
  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8" /><title>${echapperHtml(doc.titre)}</title>
<style>
@page { size: A4 ${paysage ? 'landscape' : 'portrait'}; margin: ${geo.margeCssMm}mm; }
* { box-sizing: border-box; }
body { font-family: Inter, Arial, sans-serif; color: #111318; background: #fff; margin: 0; padding: 0; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.bande { height: 5px; margin-bottom: 10px; background: linear-gradient(90deg, #1D3F91 0 74%, #E8A808 74% 100%); }
.entete { display: grid; grid-template-columns: 1fr auto 1fr; gap: 14px; align-items: center; padding-bottom: 12px; border-bottom: 2px solid #1D3F91; margin-bottom: 16px; }
.org { font-weight: 800; color: #1D3F91; font-size: 15px; }
.logo { max-height: 54px; max-width: 110px; object-fit: contain; }
.droite { text-align: right; font-size: 11.5px; color: #334155; white-space: pre-line; }
h1 { text-align: center; font-size: 16px; text-transform: uppercase; margin: 0 0 14px; }
table { width: 100%; border-collapse: collapse; border: 1pt solid #64748B; font-size: ${paysage ? 11 : 12}px; table-layout: auto; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th { color: #fff; background: #1D3F91; border: 0.75pt solid #93A8D8; overflow-wrap: anywhere; word-break: break-word; }
td { border: 0.75pt solid #94A3B8; overflow-wrap: anywhere; word-break: break-word; }
tbody tr:nth-child(even) td { background: #F8FAFC; }
tr.tot td { background: #E4E7EC; }
.signature { margin: 24px 0 0 auto; width: 270px; text-align: center; font-size: 12px; break-inside: avoid; page-break-inside: avoid; }
.fonction { font-weight: 700; margin-top: 4px; }
.imgs { display: flex; justify-content: center; gap: 12px; margin: 8px 0; }
.sig { max-height: 66px; max-width: 130px; object-fit: contain; }
.cachet { max-height: 76px; max-width: 76px; object-fit: contain; }
.importee { font-size: 10px; color: #64748B; font-style: italic; }
.manuscrit { font-size: 11px; color: #64748B; margin: 26px 0 34px; }
.nom { font-weight: 800; color: #1D3F91; margin-top: 6px; }
.pied { margin-top: 20px; padding-top: 8px; border-top: 1px solid #CBD5E1; display: flex; justify-content: space-between; font-size: 10.5px; color: #5A6070; }
</style></head>
<body>
<div class="bande"></div>
<div class="entete"><div class="org">${echapperHtml(doc.structure.nomOrganisme)}</div><div>${logo ? `<img class="logo" src="${logo}" alt="Logo" />` : ''}</div><div class="droite">${droite}</div></div>
<h1>${echapperHtml(doc.titre)}</h1>
${tableau(doc)}
${signature(doc)}
<div class="pied"><span></span><span>${echapperHtml(formatA4(doc.orientation))} · Page 1 / 1</span></div>
</body></html>`;
}

export interface ResultatImpression {
  ok: boolean;
  message: string;
}

/** The page's print facilities, replaceable in tests. */
export interface EnvironnementImpression {
  document: Document;
  imprimerFenetre: () => void;
  attendre: (ms: number, action: () => void) => void;
}

const environnementNavigateur = (): EnvironnementImpression => ({
  document,
  imprimerFenetre: () => window.print(),
  attendre: (ms, action) => void setTimeout(action, ms),
});

export const MSG_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MSG_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";

export function imprimerDocument(
  doc: DocumentA4,
  env: EnvironnementImpression = environnementNavigateur(),
): ResultatImpression {
  let cadre: HTMLIFrameElement | null = null;
  try {
    const page = construirePageImpression(doc);
    cadre = env.document.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    Object.assign(cadre.style, {
      position: 'fixed',
      right: '0',
      bottom: '0',
      width: '0',
      height: '0',
      border: '0',
      visibility: 'hidden',
    });
    env.document.body.appendChild(cadre);
    const contenu = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!contenu) {
      cadre.remove();
      env.imprimerFenetre();
      return { ok: true, message: MSG_FENETRE_IMPRESSION };
    }
    contenu.open();
    contenu.write(page);
    contenu.close();
    const c = cadre;
    env.attendre(180, () => {
      try {
        c.contentWindow!.focus();
        c.contentWindow!.print();
      } catch {
        env.imprimerFenetre();
      }
      env.attendre(3000, () => c.remove());
    });
    return { ok: true, message: MSG_IMPRESSION_ENVOYEE };
  } catch {
    cadre?.remove();
    try {
      env.imprimerFenetre();
    } catch {
      /* the message still tells the user what was attempted */
    }
    return { ok: true, message: MSG_FENETRE_IMPRESSION };
  }
}

/** The module screen's message after printing, {libellé} being the orientation label. */
export function messageImpression(r: ResultatImpression | null, libelle: string, erreur?: unknown): string {
  if (erreur !== undefined) return `Erreur impression : ${erreur instanceof Error ? erreur.message : String(erreur)}`;
  if (r?.message) return `${r.message} (${libelle})`;
  return r?.ok ? `Impression prête (${libelle}).` : 'Impression impossible.';
}
