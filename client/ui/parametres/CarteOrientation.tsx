// Orientation card of the settings screen: the remembered orientation of each document type,
// read again at every arrival on the screen, and the way back to the recommendations.
import { useState } from 'preact/hooks';
import {
  lireOrientations,
  memoriserOrientation,
  orientationRecommandee,
  retablirOrientations,
  type Orientation,
  type TypeDocument,
} from './orientations';

const LIGNES: { type: TypeDocument; libelle: string; message: string }[] = [
  { type: 'fiche', libelle: 'Fiches individuelles', message: 'Orientation des fiches individuelles enregistrée' },
  {
    type: 'liste',
    libelle: 'États récapitulatifs & tableaux',
    message: 'Orientation des états récapitulatifs enregistrée',
  },
  { type: 'vierge', libelle: 'Fiches vierges terrain (PDF)', message: 'Orientation des fiches vierges enregistrée' },
];

const nomCourt = (o: Orientation) => (o === 'landscape' ? 'Paysage' : 'Portrait');

function SelecteurOrientation({
  valeur,
  type,
  onChange,
}: {
  valeur: Orientation;
  type: TypeDocument;
  onChange: (o: Orientation) => void;
}) {
  return (
    <div
      class="korval-selecteur-orientation"
      role="radiogroup"
      aria-label="Orientation du document A4 (impression et PDF)"
    >
      <span class="korval-attenue">Orientation :</span>
      {(['portrait', 'landscape'] as const).map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          class={`korval-bouton compact ${valeur === o ? 'primaire' : ''}`}
          onClick={() => onChange(o)}
        >
          {nomCourt(o)}
        </button>
      ))}
      <span class="korval-attenue">(Recommandé : {nomCourt(orientationRecommandee(type))})</span>
    </div>
  );
}

export function CarteOrientation({ id, onMessage }: { id: string; onMessage: (texte: string) => void }) {
  const [orientations, setOrientations] = useState(lireOrientations);
  return (
    <div id={id} class="korval-carte korval-param-carte" role="group" aria-labelledby={`${id}-titre`}>
      <h3 id={`${id}-titre`}>Orientation par défaut des impressions et exports PDF</h3>
      <p class="korval-attenue">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous
        pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map((l) => (
        <div key={l.type} class="korval-param-orientation">
          <span class="korval-param-orientation-libelle">{l.libelle}</span>
          <SelecteurOrientation
            valeur={orientations[l.type]}
            type={l.type}
            onChange={(o) => {
              setOrientations(memoriserOrientation(l.type, o));
              onMessage(`${l.message} : ${nomCourt(o)}.`);
            }}
          />
        </div>
      ))}
      <div class="korval-param-actions">
        <button
          type="button"
          class="korval-bouton"
          onClick={() => {
            setOrientations(retablirOrientations());
            onMessage(
              'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).',
            );
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </div>
  );
}
