// The orientation choice of one document kind: two buttons, the current one highlighted,
// and (unless compact) the recommended orientation of the kind.
import {
  motOrientation,
  orientationRecommandee,
  type Orientation,
  type TypeDocument,
} from '../../documents/orientation';

export interface ProprietesSelecteur {
  valeur: Orientation;
  type: TypeDocument;
  onChange: (orientation: Orientation) => void;
  compact?: boolean;
}

export function SelecteurOrientation({ valeur, type, onChange, compact }: ProprietesSelecteur) {
  return (
    <div
      class={`korval-orientation${compact ? ' compact' : ''}`}
      role="radiogroup"
      aria-label="Orientation du document A4 (impression et PDF)"
    >
      <span class="korval-orientation-legende">Orientation :</span>
      {(['portrait', 'landscape'] as const).map((o) => (
        <button
          type="button"
          role="radio"
          aria-checked={valeur === o}
          class={`korval-bouton compact${valeur === o ? ' primaire' : ''}`}
          onClick={() => onChange(o)}
        >
          {motOrientation(o)}
        </button>
      ))}
      {!compact && (
        <span class="korval-orientation-conseil">(Recommandé : {motOrientation(orientationRecommandee(type))})</span>
      )}
    </div>
  );
}
