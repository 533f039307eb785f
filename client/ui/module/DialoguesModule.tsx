// The module screen's two confirmations: deleting records, and leaving a form with changes.
import { Dialogue } from '../composants/Dialogue';
import type { DemandeSuppression } from './etatEcran';

export function DialogueSuppression(p: {
  demande: DemandeSuppression;
  enCours: boolean;
  onAnnuler(): void;
  onConfirmer(): void;
}) {
  return (
    <Dialogue nom="Confirmer la suppression" titre="Confirmer la suppression" onFermer={p.onAnnuler}>
      <p>
        Voulez-vous supprimer définitivement <strong>{p.demande.label}</strong> ? Cette opération est enregistrée dans
        le journal d'audit SHA-256.
      </p>
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="button" class="korval-bouton destructif" disabled={p.enCours} onClick={p.onConfirmer}>
          Confirmer la suppression
        </button>
      </div>
    </Dialogue>
  );
}

export function DialogueQuitter(p: {
  enCours: boolean;
  onContinuer(): void;
  onAbandonner(): void;
  onEnregistrer(): void;
}) {
  return (
    <Dialogue nom="Modifications non enregistrées" titre="Modifications non enregistrées" onFermer={p.onContinuer}>
      <p>
        Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
        modifications ?
      </p>
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" onClick={p.onContinuer}>
          Continuer la saisie
        </button>
        <button type="button" class="korval-bouton destructif" onClick={p.onAbandonner}>
          Abandonner
        </button>
        <button type="button" class="korval-bouton primaire" disabled={p.enCours} onClick={p.onEnregistrer}>
          Enregistrer
        </button>
      </div>
    </Dialogue>
  );
}
