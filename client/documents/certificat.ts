// Training certificate and diploma: the fixed texts, the one-page A4 layout handed to the PDF
// writer, the file name, and delivery through enregistrerFichier. The document carries the
// publisher's identity (given by the caller as configuration), never the practice's.
// The layout is plain data; the writer is the documents' shared one, loaded on first use.
import { IDENTITE } from '../model/catalogue';
import { enregistrerFichier, type ResultatEnregistrement } from './enregistrerFichier';
import { genererPdfDefinition } from './pdf';
import { texteErreur } from '../model/valeurs';

export const SEUIL_TITRE = 14;

export interface TitreFormation {
  typeTitre: 'certificat' | 'diplome';
  apprenant: string;
  /** Certificate only. */
  moduleNom?: string;
  /** Certificate only: the module's best mark, 0 to 20. */
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

/** The publisher's values printed on the document, fixed at build time. */
export interface EditeurTitre {
  nom: string;
  slogan: string;
  numeroAssistance: string;
  signataireTitre: string;
  signataireNom: string;
}

/** Publisher images as SVG markup or data: addresses; a missing one leaves its place empty. */
export interface ImagesTitre {
  logo?: string;
  signature?: string;
  cachet?: string;
}

const estDiplome = (t: TitreFormation) => t.typeTitre === 'diplome';

export const enteteFenetreTitre = (t: TitreFormation) =>
  estDiplome(t) ? 'Diplôme officiel KORVAL' : 'Certificat de réussite KORVAL';

export const intituleTitre = (t: TitreFormation) =>
  estDiplome(t) ? 'DIPLÔME OFFICIEL KORVAL DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

export function attestationPdf(t: TitreFormation, editeur: EditeurTitre): string {
  if (estDiplome(t))
    return (
      `${editeur.nom} certifie que ${t.apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la ` +
      `formation officielle à l'utilisation de l'application métier ${IDENTITE.nom} (v${IDENTITE.version}).`
    );
  return (
    `${editeur.nom} certifie que ${t.apprenant} a réussi avec succès le module « ${t.moduleNom ?? ''} » de la ` +
    `formation officielle à l'utilisation de ${IDENTITE.nom}, avec la note vérifiée de ${t.note ?? 0}/20 ` +
    `(seuil requis : ${SEUIL_TITRE}/20).`
  );
}

export function attestationApercu(t: TitreFormation, editeur: EditeurTitre): string {
  if (estDiplome(t))
    return `${editeur.nom} certifie que ${t.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${IDENTITE.nom}.`;
  return `${editeur.nom} certifie que ${t.apprenant} a réussi le module « ${t.moduleNom ?? ''} » de ${IDENTITE.nom} avec la note vérifiée de ${t.note ?? 0}/20.`;
}

/** The second row of the PDF's table: label and value. */
export const ligneValidation = (t: TitreFormation): [string, string] =>
  estDiplome(t)
    ? ['Parcours validé', 'Intégralité des 5 modules métier']
    : ['Module validé', `${t.moduleNom ?? ''} — Note ${t.note ?? 0}/20`];

export const nomFichierTitre = (t: TitreFormation) =>
  `${estDiplome(t) ? 'Diplome' : 'Certificat'}-KORVAL-${t.reference}.pdf`;

// Colours of the layout.
const BLEU = '#1D3F91';
const OR = '#E8A808';
const LARGEUR_UTILE = 523;

/** An image node fitted into a box, or an empty text when the image is missing. */
function image(source: string | undefined, largeur: number, hauteur: number, extra: Record<string, unknown> = {}) {
  if (!source) return { text: '', ...extra };
  const noeud = source.trimStart().startsWith('<') ? { svg: source } : { image: source };
  return { ...noeud, fit: [largeur, hauteur], ...extra };
}

/**
 * The page description of the document (a pdfmake document definition): A4 portrait, one
 * page, the layout of the training certificate.
 */
export function definitionTitre(t: TitreFormation, editeur: EditeurTitre, images: ImagesTitre = {}) {
  const [libelleValidation, valeurValidation] = ligneValidation(t);
  const etiquette = (text: string) => ({ text, bold: true, fillColor: '#F8FAFC' });
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    info: { title: `${intituleTitre(t)} — ${t.reference}`, author: editeur.nom, creator: IDENTITE.nom },
    defaultStyle: { font: 'Roboto', fontSize: 10, color: '#111318' },
    content: [
      {
        canvas: [
          { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: BLEU },
          { type: 'rect', x: 390, y: 0, w: LARGEUR_UTILE - 390, h: 8, color: OR },
        ],
        margin: [0, 0, 0, 16],
      },
      {
        columns: [
          {
            width: '*',
            stack: [
              { text: editeur.nom, bold: true, fontSize: 16, color: BLEU },
              { text: editeur.slogan, italics: true, fontSize: 8.5, color: '#475569' },
              {
                text: `WhatsApp officiel : ${editeur.numeroAssistance}`,
                fontSize: 8.5,
                color: '#334155',
                margin: [0, 3, 0, 0],
              },
            ],
          },
          { width: 130, stack: [image(images.logo, 120, 60, { alignment: 'center' })] },
          {
            width: '*',
            alignment: 'right',
            stack: [
              { text: `Réf. : ${t.reference}`, bold: true, fontSize: 9 },
              { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: '#334155' },
              { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: '#334155' },
            ],
          },
        ],
        margin: [0, 0, 0, 14],
      },
      {
        // The 1.8 rule's centre sits at 0.9; the 0.9 rule starts 3 below its lower edge.
        canvas: [
          { type: 'line', x1: 0, y1: 0.9, x2: LARGEUR_UTILE, y2: 0.9, lineWidth: 1.8, lineColor: BLEU },
          { type: 'line', x1: 0, y1: 5.25, x2: LARGEUR_UTILE, y2: 5.25, lineWidth: 0.9, lineColor: OR },
        ],
        margin: [0, 0, 0, 26],
      },
      { text: intituleTitre(t), alignment: 'center', bold: true, fontSize: 17, color: BLEU, margin: [0, 0, 0, 14] },
      { text: 'Décerné à', alignment: 'center', fontSize: 11, color: '#5A6070', margin: [0, 0, 0, 6] },
      { text: t.apprenant, alignment: 'center', bold: true, fontSize: 20, color: '#111318', margin: [0, 0, 0, 18] },
      {
        text: attestationPdf(t, editeur),
        alignment: 'center',
        fontSize: 11.5,
        lineHeight: 1.5,
        margin: [24, 0, 24, 24],
      },
      {
        table: {
          widths: ['*', '*'],
          body: [
            [etiquette('Application métier'), `${IDENTITE.nom} (v${IDENTITE.version})`],
            [etiquette(libelleValidation), valeurValidation],
            [etiquette('Date de réussite / Date de délivrance'), `${t.dateReussite} / ${t.dateDelivrance}`],
          ],
        },
        layout: {
          hLineWidth: () => 0.75,
          vLineWidth: () => 0.75,
          hLineColor: () => '#94A3B8',
          vLineColor: () => '#94A3B8',
          paddingLeft: () => 8,
          paddingRight: () => 8,
          paddingTop: () => 6,
          paddingBottom: () => 6,
        },
        margin: [24, 0, 24, 28],
      },
      {
        unbreakable: true,
        columns: [
          { width: '*', text: '' },
          {
            width: 270,
            alignment: 'center',
            stack: [
              {
                text: `Fait à Brazzaville, le ${t.dateDelivrance}`,
                fontSize: 9,
                color: '#475569',
                margin: [0, 0, 0, 4],
              },
              { text: `POUR ${editeur.nom}`, bold: true, fontSize: 8.5, color: BLEU },
              { text: editeur.signataireTitre, bold: true, fontSize: 12, color: '#111318', margin: [0, 2, 0, 8] },
              {
                columns: [
                  { width: '*', text: '' },
                  { width: 118, ...image(images.signature, 118, 76, { alignment: 'center' }) },
                  { width: 94, ...image(images.cachet, 94, 94, { alignment: 'center' }) },
                  { width: '*', text: '' },
                ],
                columnGap: 10,
                margin: [0, 0, 0, 8],
              },
              {
                canvas: [{ type: 'line', x1: 20, y1: 0.6, x2: 250, y2: 0.6, lineWidth: 1.2, lineColor: OR }],
                margin: [0, 0, 0, 6],
              },
              { text: editeur.signataireNom, bold: true, fontSize: 11.5, color: BLEU },
            ],
          },
        ],
      },
    ],
    footer: (page: number, pages: number) => ({
      columns: [
        { text: `${editeur.nom} — ${editeur.slogan} · ${editeur.numeroAssistance}`, width: '*' },
        { text: `Réf. ${t.reference} · Page ${page} / ${pages}`, width: 'auto', alignment: 'right' },
      ],
      columnGap: 10,
      fontSize: 7.5,
      color: '#5A6070',
      margin: [36, 8, 36, 14],
    }),
  };
}

export type DefinitionTitre = ReturnType<typeof definitionTitre>;

/** Turns a page description into PDF bytes, as base64. */
export type ProduirePdf = (definition: DefinitionTitre) => Promise<string>;

/** The shared writer of the documents, loaded on the first document of any kind. */
export const produirePdfNavigateur: ProduirePdf = async (definition) => {
  const resultat = await genererPdfDefinition(() => definition);
  if (!resultat.ok) throw new Error(resultat.erreur);
  return resultat.base64;
};

export interface DependancesTitre {
  images: () => Promise<ImagesTitre>;
  produire: ProduirePdf;
  enregistrer: (nom: string, type: string, base64: string, ouvrirApres?: boolean) => Promise<ResultatEnregistrement>;
}

/**
 * Builds the PDF of a certificate or diploma and delivers it (not opened afterwards) under
 * "Certificat-KORVAL-{reference}.pdf" or "Diplome-KORVAL-{reference}.pdf". Never throws: a
 * failure to lay out or produce the document comes back as a result with its message.
 */
export async function genererTitrePdf(
  t: TitreFormation,
  editeur: EditeurTitre,
  dependances: Partial<DependancesTitre> = {},
): Promise<{ ok: boolean; chemin?: string; message: string }> {
  const { images = async () => ({}), produire = produirePdfNavigateur, enregistrer = enregistrerFichier } = dependances;
  let base64: string;
  try {
    let lues: ImagesTitre = {};
    try {
      lues = await images();
    } catch {
      /* images that cannot be read leave their place empty */
    }
    base64 = await produire(definitionTitre(t, editeur, lues));
  } catch (e) {
    return { ok: false, message: `Erreur export PDF : ${texteErreur(e)}` };
  }
  return enregistrer(nomFichierTitre(t), 'application/pdf', base64, false);
}
