// Devices that keep failing to sign in to the LAN host, for the owner: which account, which
// device, how many failures, and a block (or unblock) of that device. Shown only while the
// host runs and reports some.
import { useState } from 'preact/hooks';
import type { TentativeWifi } from '../../team/etatEquipe';
import { changerBlocageWifi, libelleTentative } from '../../team/gardeWifi';
import type { Message } from './BlocWifi';
import { useEtatEquipe } from './useEquipe';

const moment = (ms: number) =>
  new Date(ms).toLocaleString('fr-FR', { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' });

export function BlocTentatives({ afficher }: { afficher: (m: Message) => void }) {
  const { wifi } = useEtatEquipe();
  const [enCours, setEnCours] = useState('');
  if (!wifi.actif || wifi.tentatives.length === 0) return null;

  const changer = async (t: TentativeWifi) => {
    setEnCours(t.cle);
    const r = await changerBlocageWifi(t, !t.bloque);
    setEnCours('');
    afficher({ texte: r.message, erreur: !r.ok });
  };

  return (
    <div class="korval-carte korval-equipe-tentatives">
      <h2 class="korval-titre-section">Tentatives de connexion refusées ({wifi.tentatives.length})</h2>
      <p class="korval-attenue">
        Ces appareils ont saisi plusieurs fois un code PIN ou un mot de passe incorrect. Si vous ne les reconnaissez
        pas, bloquez-les : un appareil qui s'est déjà connecté à un compte n'est jamais ralenti par les erreurs des
        autres.
      </p>
      <div class="korval-tableau-defilant" tabIndex={0} aria-label="Tentatives de connexion refusées">
        <table class="korval-tableau">
          <thead>
            <tr>
              <th scope="col">Compte</th>
              <th scope="col">Appareil</th>
              <th scope="col">Échecs</th>
              <th scope="col">Dernière tentative</th>
              <th scope="col">Action</th>
            </tr>
          </thead>
          <tbody>
            {wifi.tentatives.map((t) => (
              <tr key={`${t.identifiant}\n${t.cle}`}>
                <td>{t.identifiant}</td>
                <td>{t.appareil && t.appareil !== t.adresse ? `${t.appareil} (${t.adresse})` : t.adresse}</td>
                <td>{t.echecs}</td>
                <td class="korval-nowrap">{moment(t.dernier_ms)}</td>
                <td>
                  <button
                    type="button"
                    class={`korval-bouton compact ${t.bloque ? '' : 'destructif'}`}
                    disabled={enCours === t.cle}
                    aria-busy={enCours === t.cle}
                    aria-label={`${t.bloque ? 'Débloquer' : 'Bloquer'} ${libelleTentative(t)}`}
                    onClick={() => void changer(t)}
                  >
                    {t.bloque ? 'Débloquer cet appareil' : 'Bloquer cet appareil'}
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
