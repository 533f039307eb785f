// Top card of the team screen: the LAN host's state and toggle, the screen's message banner,
// and while the host runs the connected devices with their revocation.
import { useState } from 'preact/hooks';
import { libelleRole } from '../../store';
import type { SessionWifi } from '../../team/etatEquipe';
import { coordinateurWifi } from '../../team/serveurWifi';
import { Icone } from '../composants/Icone';
import { useEtatEquipe } from './useEquipe';

export const MSG_ECRITURE_IMPOSSIBLE =
  "Le serveur Wi-Fi local ne peut plus enregistrer sur le disque de cet appareil (disque plein ou inaccessible). Les changements des collaborateurs sont refusés et restent sur leurs appareils : libérez de l'espace disque, ils seront renvoyés.";

export interface Message {
  texte: string;
  erreur?: boolean;
}

const heure = (ms: number) =>
  new Date(ms).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit' });

export function BlocWifi({ message, afficher }: { message: Message | null; afficher: (m: Message) => void }) {
  const { wifi } = useEtatEquipe();
  const [enCours, setEnCours] = useState(false);

  const basculer = async () => {
    setEnCours(true);
    const r = await coordinateurWifi().basculer();
    setEnCours(false);
    afficher({ texte: r.message, erreur: !r.ok });
  };
  const revoquer = async (s: SessionWifi) => {
    const r = await coordinateurWifi().revoquerAppareil(s.token, `${s.identifiant} (${s.device_label})`);
    if (r) afficher({ texte: r.message });
  };

  return (
    <div class="korval-carte korval-equipe-wifi">
      <div class="korval-ligne-titre">
        <div class="korval-ligne-titre-texte">
          <h2 id="equipe-titre">Partage Wi-Fi local multi-appareils</h2>
          <p class="korval-attenue">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via
            leur navigateur ou QR Code sur le même réseau Wi-Fi.
          </p>
        </div>
        <div class="korval-ligne-titre-actions">
          <span class={`korval-badge ${wifi.actif ? 'vert' : 'gris'}`}>
            {wifi.actif ? `Actif · ${wifi.url_base}` : 'Serveur Wi-Fi arrêté'}
          </span>
          <button
            type="button"
            class={`korval-bouton ${wifi.actif ? 'destructif' : 'primaire'}`}
            disabled={enCours}
            aria-busy={enCours}
            onClick={basculer}
          >
            {wifi.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
          </button>
        </div>
      </div>
      <div aria-live="polite">
        {message && (
          <p class={`korval-message ${message.erreur ? 'erreur' : ''}`} role={message.erreur ? 'alert' : 'status'}>
            {message.texte}
          </p>
        )}
      </div>
      {wifi.actif && wifi.ecriture_impossible && (
        <p class="korval-message erreur" role="alert">
          {MSG_ECRITURE_IMPOSSIBLE}
        </p>
      )}
      {wifi.actif && (
        <div class="korval-equipe-appareils">
          <h3 class="korval-titre-section">Appareils secondaires connectés ({wifi.sessions.length})</h3>
          {wifi.sessions.length === 0 ? (
            <p class="korval-attenue">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code
              ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div class="korval-tableau-defilant" tabIndex={0} aria-label="Appareils secondaires connectés">
              <table class="korval-tableau">
                <thead>
                  <tr>
                    <th scope="col">Collaborateur</th>
                    <th scope="col">Rôle</th>
                    <th scope="col">Appareil</th>
                    <th scope="col">Dernière activité</th>
                    <th scope="col">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {wifi.sessions.map((s) => (
                    <tr key={s.token}>
                      <td>{`${s.nom_complet} (${s.identifiant})`}</td>
                      <td>{libelleRole(s.role)}</td>
                      <td>{s.device_label}</td>
                      <td class="korval-nowrap">{heure(s.derniere_activite_ms)}</td>
                      <td>
                        <button type="button" class="korval-bouton compact destructif" onClick={() => void revoquer(s)}>
                          <Icone nom="deconnexion" taille={16} />
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
