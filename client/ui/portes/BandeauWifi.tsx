// Status banner of a signed-in secondary device, above every screen: online or offline, who is
// signed in, what waits to be delivered, what went wrong with the last exchange, and the
// changes the host refused, each kept until the user sends it again or gives it up.
import { MODULES } from '../../model/catalogue';
import { libelleRole } from '../../store';
import type { ClientSecondaire, EtatSecondaire, OperationRefusee } from '../../team/secondaire';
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
      {etat.refusees.length > 0 && (
        <ul class="korval-bandeau-refus" aria-label="Opérations refusées par l'appareil maître">
          {etat.refusees.map((r) => (
            <li key={r.op_uuid}>
              <span>{libelleRefus(r)}</span>
              <button
                type="button"
                class="korval-bouton compact"
                onClick={() => void client.renvoyerRefusee(r.op_uuid)}
              >
                Renvoyer
              </button>
              <button
                type="button"
                class="korval-bouton compact"
                onClick={() => void client.abandonnerRefusee(r.op_uuid)}
              >
                Abandonner
              </button>
            </li>
          ))}
        </ul>
      )}
      {ecartees > 0 && (
        <span class="korval-bandeau-alerte">
          {ecartees} opération(s) en attente illisible(s) par cette version : conservée(s) à part sur cet appareil, non
          envoyée(s).
        </span>
      )}
    </div>
  );
}

function libelleRefus(r: OperationRefusee): string {
  const module = MODULES.find((m) => m.table === r.table)?.nom ?? r.table;
  const quoi = r.type === 'delete' ? 'Suppression' : 'Enregistrement';
  return `${quoi} refusé(e) par l'appareil maître (${module}) : ${r.message}`;
}
