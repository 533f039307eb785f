// The settings screen's orientation card: one non-compact selector per document kind, read
// again each time the card is shown, and the reset to the recommended orientations. Messages
// go to the settings screen's banner through `message`.
import { useState } from 'preact/hooks';
import {
  MSG_ORIENTATIONS_RETABLIES,
  lireOrientations,
  memoriserOrientation,
  messageOrientationParametres,
  retablirOrientations,
  type TypeDocument,
} from '../../documents/orientation';
import { SelecteurOrientation } from './SelecteurOrientation';

const LIGNES: [TypeDocument, string][] = [
  ['fiche', 'Fiches individuelles'],
  ['liste', 'États récapitulatifs & tableaux'],
  ['vierge', 'Fiches vierges terrain (PDF)'],
];

export function CarteOrientation({ message }: { message: (texte: string) => void }) {
  const [prefs, setPrefs] = useState(() => lireOrientations());
  return (
    <section class="korval-carte korval-carte-orientation" aria-labelledby="orientation-titre">
      <h3 id="orientation-titre">Orientation par défaut des impressions et exports PDF</h3>
      <p class="korval-attenue">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous
        pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map(([type, libelle]) => (
        <div class="korval-ligne-orientation">
          <span>{libelle}</span>
          <SelecteurOrientation
            type={type}
            valeur={prefs[type]}
            onChange={(o) => {
              setPrefs(memoriserOrientation(type, o));
              message(messageOrientationParametres(type, o));
            }}
          />
        </div>
      ))}
      <button
        type="button"
        class="korval-bouton"
        onClick={() => {
          setPrefs(retablirOrientations());
          message(MSG_ORIENTATIONS_RETABLIES);
        }}
      >
        Rétablir les recommandations (Portrait / Paysage)
      </button>
    </section>
  );
}
