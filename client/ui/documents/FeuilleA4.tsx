// One A4 sheet of a DocumentA4 as the viewer shows it: header with the organisation and its
// logo, the page's table rows (totals on the last page), the signature block and the footer.
import { styleCellule } from '../../documents/alignement';
import type { DocumentA4 } from '../../documents/documentA4';
import { srcImage } from '../../documents/impression';
import {
  fonctionSignataire,
  imagesSignature,
  logoDocument,
  nomSignataire,
  phraseSignature,
} from '../../documents/miseEnPage';
import { formatA4, libelleOrientation } from '../../documents/orientation';
import { dimensionsFormat, pagesDocument, tailleFeuille } from '../../documents/visualiseur';

/** Only data URLs of images reach an img element. */
const image = (dataUrl: string | undefined) => (srcImage(dataUrl) ? dataUrl : undefined);

export function FeuilleA4({
  doc,
  typeDocument,
  page,
  total,
}: {
  doc: DocumentA4;
  typeDocument: string;
  page: number;
  total: number;
}) {
  const pages = pagesDocument(doc);
  const p = pages[page] ?? pages[0];
  const densite = doc.densiteTableau ?? 'normal';
  const logo = image(logoDocument(doc));
  const { signature, cachet } = imagesSignature(doc);
  const sig = image(signature);
  const cach = image(cachet);
  const format = formatA4(doc.orientation);
  const droite = [
    ...String(doc.structure.mentionsDroite ?? '').split(/\r?\n/),
    doc.reference ? `Réf. : ${doc.reference}` : '',
    `Date : ${doc.dateDocument}`,
    `Format : ${format}`,
  ].filter((l) => l.trim() !== '');
  const estFiche = typeDocument === 'fiche';
  const nom = nomSignataire(doc);
  const taille = tailleFeuille(doc.orientation);
  return (
    <div
      class={`korval-a4-feuille ${doc.orientation}`}
      style={{ width: `${taille.largeur}px`, minHeight: `${taille.hauteur}px` }}
    >
      <div class="korval-a4-bande" />
      <div class="korval-a4-entete">
        <div>
          <div class="korval-a4-org">{doc.structure.nomOrganisme}</div>
          {(doc.structure.niveaux ?? [])
            .filter((n) => String(n ?? '').trim() !== '')
            .map((n) => (
              <div class="korval-a4-niveau">{n}</div>
            ))}
        </div>
        <div class="korval-a4-logo">{logo && <img src={logo} alt="Logo entreprise" />}</div>
        <div class="korval-a4-droite">{droite.join('\n')}</div>
      </div>
      <h3 class="korval-a4-titre">{doc.titre}</h3>
      <div class="korval-a4-format">
        Format {libelleOrientation(doc.orientation)} ({dimensionsFormat(doc.orientation)})
        {doc.entetes.length ? ` · ${doc.entetes.length} colonnes` : ''}
      </div>
      {doc.entetes.length > 0 && (
        <table class="korval-a4-table">
          <thead>
            <tr>
              {doc.entetes.map((t, i) => {
                const a = doc.alignementsEntetes?.[i];
                return <th style={styleCellule({ ...a, h: a?.h ?? doc.alignements?.[i] ?? 'left' }, densite)}>{t}</th>;
              })}
            </tr>
          </thead>
          <tbody>
            {p.lignes.map((ligne, r) => (
              <tr>
                {doc.entetes.map((_, i) => {
                  const a = doc.alignementsCellules?.[p.debut + r]?.[i];
                  const etiquette = estFiche && (i === 0 || i === 2);
                  return (
                    <td
                      class={etiquette ? 'etiquette' : undefined}
                      style={styleCellule({ ...a, h: a?.h ?? doc.alignements?.[i] ?? 'left' }, densite)}
                    >
                      {ligne[i] ?? ''}
                    </td>
                  );
                })}
              </tr>
            ))}
            {p.derniere && doc.ligneTotaux?.length ? (
              <tr class="korval-a4-totaux">
                {doc.entetes.map((_, i) => (
                  <td style={styleCellule({ h: doc.alignements?.[i] ?? (i === 0 ? 'left' : 'right') }, densite)}>
                    {doc.ligneTotaux![i] ?? ''}
                  </td>
                ))}
              </tr>
            ) : null}
          </tbody>
        </table>
      )}
      {p.derniere && doc.signable && (
        <div class="korval-a4-signature">
          <div class="phrase">{phraseSignature(doc)}</div>
          <div class="fonction">{fonctionSignataire(doc)}</div>
          {sig || cach ? (
            <>
              <div class="images">
                {sig && <img class="sig" src={sig} alt="Signature" />}
                {cach && <img class="cachet" src={cach} alt="Cachet" />}
              </div>
              <div class="importee">Signature importée</div>
            </>
          ) : (
            <div class="manuscrit">Signature et cachet</div>
          )}
          {doc.structure.signataireNom?.trim() && nom && <div class="nom">{nom}</div>}
        </div>
      )}
      <div class="korval-a4-pied">
        <span>{doc.structure.nomOrganisme}</span>
        <strong>
          {format} · Page {page + 1} / {total}
        </strong>
      </div>
    </div>
  );
}
