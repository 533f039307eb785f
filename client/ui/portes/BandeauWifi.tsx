// Status banner of a signed-in secondary device, above every screen: online or offline, who is
// signed in, what waits to be delivered, and what went wrong with the last exchange.
import { libelleRole } from '../../store';
import type { ClientSecondaire, EtatSecondaire } from '../../team/secondaire';
import './rejoindre.css';

export function BandeauWifi({ etat, client }: { etat: EtatSecondaire; client: ClientSecondaire }) {
  if (!etat.compte) return null;
  const { enLigne, enAttente, compte, alerte, ecartees } = etat;
  return (
    <div
      class={`korval-bandeau korval-bandeau-wifi non-imprimable ${enLigne ? 'en-ligne' : 'hors-ligne'}`}
      role="status"
      data-testid="bandeau-wifi"
    >
      <span>
        {enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
        {` · ${compte.nom_complet} (${libelleRole(compte.role)})`}
        {enAttente > 0 && <strong> · {enAttente} opération(s) en attente</strong>}
      </span>
      <button type="button" class="korval-bouton compact" onClick={() => void client.synchroniser()}>
        Synchroniser
      </button>
      <button type="button" class="korval-bouton compact" onClick={() => client.deconnecter()}>
        Déconnexion
      </button>
      {alerte && <span class="korval-bandeau-alerte">{alerte}</span>}
      {ecartees > 0 && (
        <span class="korval-bandeau-alerte">
          {ecartees} opération(s) en attente illisible(s) par cette version : conservée(s) à part sur cet appareil, non
          envoyée(s).
        </span>
      )}
    </div>
  );
}
