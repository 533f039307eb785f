// The PDF page description of a DocumentA4, as plain data for the PDF writer: page, footer,
// stripe, header band, double rule, title, table with its rules and paddings, signature block.
// Pure and writer-free, so the layout is checked without producing bytes.
import { PADDING_PDF, type AlignementCellule, type Densite } from './alignement';
import type { DocumentA4 } from './documentA4';
import { formatA4, geometrieA4 } from './orientation';

/* The writer's page description is loosely typed; these aliases keep the intent readable. */
export type Noeud = Record<string, unknown>;
export type DefinitionPdf = Record<string, unknown>;

const BLEU = '#1D3F91';
const OR = '#E8A808';
const ENCRE = '#111318';

/** The writer embeds PNG and JPEG only; any other image is left out (as a missing one). */
export function imageUtilisable(dataUrl: string | undefined): dataUrl is string {
  return typeof dataUrl === 'string' && /^data:image\/(png|jpe?g);base64,/i.test(dataUrl);
}

export function imagesSignature(doc: DocumentA4): { signature?: string; cachet?: string } {
  const s = doc.structure;
  return {
    signature: s.apposerSignature && s.signatureDataUrl ? s.signatureDataUrl : undefined,
    cachet: s.apposerCachet && s.cachetDataUrl ? s.cachetDataUrl : undefined,
  };
}

export function logoDocument(doc: DocumentA4): string | undefined {
  return doc.structure.afficherLogo && doc.structure.logoDataUrl ? doc.structure.logoDataUrl : undefined;
}

/** Text size of every cell from the number of columns. */
export function tailleTexteTableau(orientation: string, colonnes: number): number {
  const c = Math.max(1, colonnes);
  if (orientation === 'landscape') return c >= 8 ? 8 : 8.5;
  return c >= 6 ? 8.2 : 9;
}

/** Extra margins [top, bottom] that stand in for vertical alignment, which the writer lacks. */
export function margesVerticales(a: AlignementCellule | undefined, densite: Densite): [number, number] {
  if (!a) return [0, 0];
  const pad = a.pad ?? densite;
  const m = pad === 'confort' ? 4 : pad === 'compact' ? 1.5 : 2.5;
  const v = a.v ?? 'middle';
  if (v === 'top') return [0, 2 * m];
  if (v === 'bottom') return [2 * m, 0];
  return pad === 'confort' ? [m, m] : [0, 0];
}

/** Left/right and top/bottom cell padding of the document density. */
export function paddingsTableau(orientation: string, densite: Densite): { h: number; v: number } {
  const p = PADDING_PDF[densite] ?? PADDING_PDF.normal;
  return { h: orientation === 'landscape' ? p.h : Math.max(3.5, p.h - 0.5), v: p.v };
}

export function lignesEnteteDroite(doc: DocumentA4): string[] {
  return [
    ...String(doc.structure.mentionsDroite ?? '').split(/\r?\n/),
    doc.reference ? `Réf. : ${doc.reference}` : '',
    `Date : ${doc.dateDocument}`,
  ].filter((l) => l.trim() !== '');
}

export const phraseSignature = (doc: DocumentA4) =>
  `Fait à ${String(doc.structure.villeSignature ?? '').trim() || '________'}, le ${doc.dateDocument}`;
export const fonctionSignataire = (doc: DocumentA4) =>
  String(doc.structure.signataireFonction ?? '').trim() || 'Le Responsable';
export const nomSignataire = (doc: DocumentA4) =>
  [doc.structure.signataireTitre, doc.structure.signataireNom]
    .map((t) => String(t ?? '').trim())
    .filter(Boolean)
    .join(' ');

export function tableau(doc: DocumentA4): Noeud | null {
  const c = doc.entetes.length;
  if (c === 0) return null;
  const F = tailleTexteTableau(doc.orientation, c);
  const densite = doc.densiteTableau ?? 'normal';
  const aligne = (a: AlignementCellule | undefined, i: number) => a?.h ?? doc.alignements?.[i] ?? 'left';
  const marge = (a: AlignementCellule | undefined) => {
    const [haut, bas] = margesVerticales(a, densite);
    return [0, haut, 0, bas];
  };
  const entete = doc.entetes.map((t, i) => {
    const a = doc.alignementsEntetes?.[i];
    return {
      text: t,
      bold: true,
      color: '#FFFFFF',
      fillColor: BLEU,
      fontSize: F,
      alignment: aligne(a, i),
      margin: marge(a),
    };
  });
  const corps = doc.lignes.map((ligne, r) =>
    doc.entetes.map((_, i) => {
      const a = doc.alignementsCellules?.[r]?.[i];
      return {
        text: ligne[i] ?? '',
        fontSize: F,
        alignment: aligne(a, i),
        margin: marge(a),
        ...(r % 2 === 1 ? { fillColor: '#F8FAFC' } : {}),
      };
    }),
  );
  const lignes: Noeud[][] = [entete, ...corps];
  if (doc.ligneTotaux?.length) {
    lignes.push(
      doc.entetes.map((_, i) => ({
        text: doc.ligneTotaux![i] ?? '',
        bold: true,
        fontSize: F,
        fillColor: '#E4E7EC',
        alignment: doc.alignements?.[i] ?? 'left',
      })),
    );
  }
  const largeurs =
    doc.largeursColonnes && doc.largeursColonnes.length === c ? [...doc.largeursColonnes] : Array(c).fill('*');
  const p = paddingsTableau(doc.orientation, densite);
  const n = lignes.length;
  return {
    table: {
      headerRows: 1,
      dontBreakRows: true,
      widths: largeurs,
      body: lignes,
      ...(doc.hauteurLigneMinPt ? { heights: (r: number) => (r === 0 ? 'auto' : doc.hauteurLigneMinPt) } : {}),
    },
    layout: {
      hLineWidth: (i: number) => (i === 0 || i === 1 || i === n ? 0.9 : 0.65),
      hLineColor: (i: number) => (i === 0 || i === n ? '#64748B' : '#94A3B8'),
      vLineWidth: (i: number) => (i === 0 || i === c ? 0.9 : 0.65),
      vLineColor: (i: number) => (i === 0 || i === c ? '#64748B' : '#94A3B8'),
      paddingLeft: () => p.h,
      paddingRight: () => p.h,
      paddingTop: () => p.v,
      paddingBottom: () => p.v,
    },
  };
}

export function blocSignature(doc: DocumentA4): Noeud {
  const { signature, cachet } = imagesSignature(doc);
  const images = [signature, cachet].filter(imageUtilisable).length
    ? [
        {
          columns: [
            { width: '*', text: '' },
            ...(imageUtilisable(signature) ? [{ width: 'auto', image: signature, fit: [105, 64] }] : []),
            ...(imageUtilisable(cachet) ? [{ width: 'auto', image: cachet, fit: [72, 72] }] : []),
            { width: '*', text: '' },
          ],
          columnGap: 8,
          margin: [0, 2, 0, 6],
        },
        { text: 'Signature importée', italics: true, fontSize: 7, color: '#64748B', margin: [0, 0, 0, 4] },
      ]
    : [{ text: 'Signature et cachet', fontSize: 8, color: '#5A6070', margin: [0, 18, 0, 32] }];
  const nom = nomSignataire(doc);
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    columns: [
      { width: '*', text: '' },
      {
        width: 240,
        alignment: 'center',
        stack: [
          { text: phraseSignature(doc), fontSize: 8.5, color: '#475569', margin: [0, 0, 0, 5] },
          { text: fonctionSignataire(doc), bold: true, fontSize: 10, margin: [0, 0, 0, 8] },
          ...images,
          ...(nom ? [{ text: nom, bold: true, fontSize: 10, color: BLEU }] : []),
        ],
      },
    ],
  };
}

/** The writer's page description of a document. */
export function definitionPdf(doc: DocumentA4): DefinitionPdf {
  const geo = geometrieA4(doc.orientation);
  const W = geo.largeurUtilePt;
  const bleu = Math.round(W * 0.74);
  const logo = logoDocument(doc);
  const gauche = [doc.structure.nomOrganisme, ...(doc.structure.niveaux ?? [])]
    .map((t) => String(t ?? ''))
    .filter((t) => t.trim() !== '');
  const contenu: Noeud[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: BLEU },
        { type: 'rect', x: bleu, y: 0, w: W - bleu, h: 5, color: OR },
      ],
      margin: [0, 0, 0, 10],
    },
    {
      columns: [
        { width: '*', stack: gauche.map((t) => ({ text: t })), bold: true, fontSize: 9.5, color: BLEU },
        {
          width: 108,
          stack: imageUtilisable(logo) ? [{ image: logo, fit: [96, 54], alignment: 'center' }] : [{ text: '' }],
        },
        {
          width: '*',
          stack: lignesEnteteDroite(doc).map((t) => ({ text: t })),
          alignment: 'right',
          fontSize: 8.5,
          color: '#334155',
        },
      ],
      columnGap: 10,
      margin: [0, 0, 0, 10],
    },
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: W, y2: 0, lineWidth: 1.5, lineColor: BLEU },
        { type: 'line', x1: 0, y1: 3, x2: W, y2: 3, lineWidth: 0.8, lineColor: OR },
      ],
      margin: [0, 0, 0, 14],
    },
    {
      text: doc.titre.toLocaleUpperCase('fr'),
      alignment: 'center',
      bold: true,
      fontSize: 13.5,
      color: ENCRE,
      margin: [0, 0, 0, 12],
    },
  ];
  const t = tableau(doc);
  if (t) contenu.push(t);
  if (doc.signable) contenu.push(blocSignature(doc));
  const format = formatA4(doc.orientation);
  return {
    pageSize: 'A4',
    pageOrientation: doc.orientation === 'landscape' ? 'landscape' : 'portrait',
    pageMargins: [geo.margePt, geo.margePt, geo.margePt, 42],
    info: { title: doc.titre, creator: 'KORVAL Santelia Pro' },
    defaultStyle: { font: 'Roboto', fontSize: geo.taillePolicePt, color: ENCRE },
    footer: (page: number, total: number) => ({
      text: `${format} · Page ${page} sur ${total}`,
      alignment: 'right',
      fontSize: 7.5,
      color: '#5A6070',
      margin: [28, 8, 28, 16],
    }),
    content: contenu,
  };
}
