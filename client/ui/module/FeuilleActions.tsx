// The action sheet of a row of the phone list, titled with the record's title. Pressing
// outside it closes it. The document entries ("Consulter / PDF A4 interne", "Imprimer A4")
// stand between editing and deleting.
import type { Fiche } from '../../model/types';
import { titreFiche } from './listeModule';

export interface ProprietesFeuilleActions {
  fiche: Fiche;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onFermer(): void;
  onOuvrir(fiche: Fiche): void;
  onModifier(fiche: Fiche): void;
  onSupprimer(fiche: Fiche): void;
  /** "Consulter / PDF A4 interne": the record sheet in the A4 viewer. */
  onConsulter(fiche: Fiche): void;
  /** "Imprimer A4": prints the record sheet in the sheet orientation. */
  onImprimer(fiche: Fiche): void;
}

export function FeuilleActions({ fiche, peutEcrire, peutSupprimer, ...p }: ProprietesFeuilleActions) {
  const titre = titreFiche(fiche);
  return (
    <div
      class="korval-fond-modal korval-fond-feuille"
      onPointerDown={(e) => e.target === e.currentTarget && p.onFermer()}
    >
      <div class="korval-feuille-actions korval-carte" role="dialog" aria-modal="true" aria-label={titre}>
        <div class="korval-feuille-entete">
          <button type="button" class="korval-bouton compact" onClick={p.onFermer}>
            Retour
          </button>
          <strong>{titre}</strong>
          <button type="button" class="korval-bouton compact" onClick={p.onFermer}>
            Fermer
          </button>
        </div>
        <button type="button" class="korval-feuille-entree" onClick={() => p.onOuvrir(fiche)}>
          Ouvrir la fiche détaillée
        </button>
        {peutEcrire && (
          <button type="button" class="korval-feuille-entree" onClick={() => p.onModifier(fiche)}>
            Modifier l'enregistrement
          </button>
        )}
        <button type="button" class="korval-feuille-entree" onClick={() => p.onConsulter(fiche)}>
          Consulter / PDF A4 interne
        </button>
        <button type="button" class="korval-feuille-entree" onClick={() => p.onImprimer(fiche)}>
          Imprimer A4
        </button>
        {peutSupprimer && (
          <button type="button" class="korval-feuille-entree destructif" onClick={() => p.onSupprimer(fiche)}>
            Supprimer
          </button>
        )}
      </div>
    </div>
  );
}
