// The A4 viewer: a full-window dialog showing a DocumentA4 as A4 sheets, page by page, at a
// chosen zoom, with the orientation switch and the print, save, share and open-externally
// actions. The document comes from the module screen, rebuilt on each redraw, so an
// orientation change shows at once with the columns of the new orientation.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { DocumentA4 } from '../../documents/documentA4';
import { enregistrerFichier } from '../../documents/enregistrerFichier';
import { motOrientation, type Orientation } from '../../documents/orientation';
import type { ResultatPdf } from '../../documents/pdf';
import {
  PAS_ZOOM,
  bornerZoom,
  pagesDocument,
  pourcentageZoom,
  tailleFeuille,
  zoomAChanger,
  zoomAutomatique,
  type ModeZoom,
} from '../../documents/visualiseur';
import { FeuilleA4 } from './FeuilleA4';
import './visualiseurA4.css';
import './feuilleA4.css';
import './documents.css';

export interface ProprietesVisualiseur {
  document: DocumentA4;
  typeDocument: 'fiche' | 'liste';
  genererPdfBase64?: () => Promise<ResultatPdf>;
  nomFichierPdf?: string;
  onChangerOrientation: (orientation: Orientation) => void;
  onImprimer: () => void | Promise<void>;
  onTelechargerPdf: () => void | Promise<void>;
  onOuvrirExterne?: () => void | Promise<void>;
  onPartager?: () => void | Promise<void>;
  onFermer: () => void;
  statutOperation?: string | null;
}

export function VisualiseurA4(props: ProprietesVisualiseur) {
  const { document: doc } = props;
  const pages = pagesDocument(doc);
  const total = pages.length;
  const [page, setPage] = useState(0);
  const [mode, setMode] = useState<ModeZoom>('width');
  const [zoom, setZoom] = useState(1);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statut, setStatut] = useState<string | null>(null);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const boite = useRef<HTMLDivElement>(null);
  const [hauteurFeuille, setHauteurFeuille] = useState(tailleFeuille(doc.orientation).hauteur);
  const fermer = useRef(props.onFermer);
  fermer.current = props.onFermer;

  // A new orientation or title starts again at page 1, fitted to the width.
  useEffect(() => {
    setPage(0);
    setMode('width');
  }, [doc.orientation, doc.titre]);
  useEffect(() => {
    if (page >= total) setPage(total - 1);
  }, [page, total]);

  useEffect(() => {
    boite.current?.focus();
  }, []);

  useLayoutEffect(() => {
    const recalculer = () => {
      const s = scene.current;
      const f = feuille.current;
      if (!s || !f) return;
      const taille = tailleFeuille(doc.orientation);
      const h = Math.max(taille.hauteur, f.scrollHeight);
      setHauteurFeuille(h);
      if (mode === 'manual') return;
      const z = zoomAutomatique(
        mode,
        { largeur: s.clientWidth, hauteur: s.clientHeight },
        { largeur: taille.largeur, hauteur: h },
      );
      setZoom((avant) => (zoomAChanger(avant, z) ? z : avant));
    };
    recalculer();
    const observateur = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(recalculer) : null;
    if (scene.current) observateur?.observe(scene.current);
    window.addEventListener('resize', recalculer);
    return () => {
      observateur?.disconnect();
      window.removeEventListener('resize', recalculer);
    };
  }, [mode, page, doc, pleinEcran]);

  const clavier = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      fermer.current();
    }
  };

  const action = async (texte: string | null, faire: () => unknown) => {
    if (texte) setStatut(texte);
    try {
      await faire();
    } finally {
      if (texte) setStatut(null);
    }
  };
  const mot = motOrientation(doc.orientation);

  const partager = async () => {
    if (props.onPartager) return action(null, props.onPartager);
    if (!props.genererPdfBase64) return;
    setStatut('Préparation du partage PDF…');
    try {
      const pdf = await props.genererPdfBase64();
      if (!pdf.ok) throw new Error(pdf.erreur);
      const nom = props.nomFichierPdf || `document-korval-${doc.orientation}.pdf`;
      const r = await enregistrerFichier(nom, 'application/pdf', pdf.base64, false);
      setStatut(r.ok ? `Fichier prêt à partager : ${r.chemin ?? nom}` : r.message);
    } catch {
      setStatut('Partage PDF impossible.');
    }
  };

  const taille = tailleFeuille(doc.orientation);
  const texteStatut = statut ?? props.statutOperation ?? null;

  return (
    <div class="korval-fond-modal korval-a4-fond">
      <div
        ref={boite}
        class={`korval-a4-visualiseur${pleinEcran ? ' plein-ecran' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={`Visualiseur PDF A4 : ${doc.titre}`}
        tabIndex={-1}
        onKeyDown={clavier}
      >
        <div class="korval-a4-barre-haut">
          <button
            type="button"
            class="korval-bouton compact"
            aria-label="Retour à l'écran précédent"
            onClick={() => props.onFermer()}
          >
            Retour
          </button>
          <span class="korval-a4-titre-barre" title={doc.titre}>
            {doc.titre}
          </span>
          <button
            type="button"
            class="korval-bouton compact"
            aria-label="Fermer le visualiseur documentaire"
            onClick={() => props.onFermer()}
          >
            Fermer
          </button>
        </div>
        <div class="korval-a4-barre-zoom">
          <div class="groupe" role="group" aria-label="Orientation A4">
            {(['portrait', 'landscape'] as const).map((o) => (
              <button
                type="button"
                class={`korval-bouton compact${doc.orientation === o ? ' primaire' : ''}`}
                aria-pressed={doc.orientation === o}
                onClick={() => props.onChangerOrientation(o)}
              >
                {o === 'landscape' ? 'Paysage' : 'Portrait'}
              </button>
            ))}
          </div>
          <div class="groupe">
            <button
              type="button"
              class="korval-bouton compact"
              aria-label="Zoom arrière"
              onClick={() => (setMode('manual'), setZoom((z) => bornerZoom(z - PAS_ZOOM)))}
            >
              −
            </button>
            <span class="korval-a4-zoom" aria-live="polite">
              {pourcentageZoom(zoom)}
            </span>
            <button
              type="button"
              class="korval-bouton compact"
              aria-label="Zoom avant"
              onClick={() => (setMode('manual'), setZoom((z) => bornerZoom(z + PAS_ZOOM)))}
            >
              +
            </button>
            <button
              type="button"
              class="korval-bouton compact"
              title="Ajuster à la largeur"
              aria-pressed={mode === 'width'}
              onClick={() => setMode('width')}
            >
              Largeur
            </button>
            <button
              type="button"
              class="korval-bouton compact"
              title="Ajuster à la page entière"
              aria-pressed={mode === 'page'}
              onClick={() => setMode('page')}
            >
              Page
            </button>
            <button
              type="button"
              class="korval-bouton compact"
              aria-pressed={pleinEcran}
              onClick={() => setPleinEcran((p) => !p)}
            >
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div class="groupe">
            <button
              type="button"
              class="korval-bouton compact"
              disabled={page <= 0}
              onClick={() => setPage((p) => Math.max(0, p - 1))}
            >
              Préc.
            </button>
            <span class="korval-a4-page">
              Page {Math.min(page, total - 1) + 1} / {total}
            </span>
            <button
              type="button"
              class="korval-bouton compact"
              disabled={page >= total - 1}
              onClick={() => setPage((p) => Math.min(total - 1, p + 1))}
            >
              Suiv.
            </button>
          </div>
        </div>
        <div class="korval-a4-scene" ref={scene}>
          <div
            class="korval-a4-cadre"
            style={{ width: `${Math.ceil(taille.largeur * zoom)}px`, height: `${Math.ceil(hauteurFeuille * zoom)}px` }}
          >
            <div
              ref={feuille}
              style={{ transform: `scale(${zoom})`, transformOrigin: 'top left', width: `${taille.largeur}px` }}
            >
              <FeuilleA4 doc={doc} typeDocument={props.typeDocument} page={Math.min(page, total - 1)} total={total} />
            </div>
          </div>
        </div>
        <div class="korval-a4-barre-bas">
          {texteStatut && (
            <div class="korval-a4-statut" role="status">
              {texteStatut}
            </div>
          )}
          <div class="actions">
            <button
              type="button"
              class="korval-bouton"
              onClick={() => action(`Ouverture de la boîte d'impression A4 ${mot}…`, props.onImprimer)}
            >
              Imprimer
            </button>
            <button
              type="button"
              class="korval-bouton primaire"
              onClick={() => action(`Enregistrement du PDF A4 ${mot}…`, props.onTelechargerPdf)}
            >
              Enregistrer PDF
            </button>
            {(props.onPartager || props.genererPdfBase64) && (
              <button type="button" class="korval-bouton" onClick={partager}>
                Partager
              </button>
            )}
            {props.onOuvrirExterne && (
              <button
                type="button"
                class="korval-bouton"
                title="Ouvrir dans une application PDF externe (facultatif)"
                onClick={() => action(null, props.onOuvrirExterne!)}
              >
                Externe
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
