// "Équipe & Wi-Fi local": the LAN block with the screen's single message banner, the
// collaborator form with the invitation on display, the owner's code check and the account
// table. Only for an account that may manage the team, and never on a secondary device.
import { useEffect, useState } from 'preact/hooks';
import { modifierEtatEquipe } from '../../team/etatEquipe';
import { verifierCodeInvitation } from '../../team/collaborateurs';
import { ecouterMessagesSync, MSG_PAQUET_INVALIDE } from '../../sync';
import { BlocPaquets } from '../conflits/BlocPaquets';
import { useContexteApplication } from '../contexte';
import { Icone } from '../composants/Icone';
import { BlocInvitation } from './BlocInvitation';
import { BlocTentatives } from './BlocTentatives';
import { BlocWifi, type Message } from './BlocWifi';
import { FormulaireCollaborateur } from './FormulaireCollaborateur';
import { TableComptes } from './TableComptes';
import { useEtatEquipe } from './useEquipe';
import './equipe.css';

function VerificationCode({ afficher }: { afficher: (m: Message) => void }) {
  const [code, setCode] = useState('');
  const valider = async (e: Event) => {
    e.preventDefault();
    const r = await verifierCodeInvitation(code);
    afficher({ texte: r.message, erreur: !r.ok });
    if (r.ok) setCode('');
  };
  return (
    <form class="korval-carte" onSubmit={valider} noValidate>
      <h2 class="korval-titre-section">Vérifier un code d'invitation (15 minutes)</h2>
      <div class="korval-equipe-verification">
        <div class="korval-champ">
          <label for="code-invitation" class="korval-visuellement-cache">
            Code d'invitation
          </label>
          <input
            id="code-invitation"
            inputMode="numeric"
            autoComplete="off"
            placeholder="Code à 6 chiffres"
            maxLength={6}
            value={code}
            onInput={(e) => {
              const v = e.currentTarget.value.replace(/\D/g, '').slice(0, 6);
              e.currentTarget.value = v;
              setCode(v);
            }}
          />
        </div>
        <button type="submit" class="korval-bouton">
          <Icone nom="check" taille={18} />
          Valider l'invitation
        </button>
      </div>
    </form>
  );
}

export function EcranEquipe() {
  const ctx = useContexteApplication();
  const { invitationAffichee, wifi } = useEtatEquipe();
  const [message, setMessage] = useState<Message | null>(null);
  const [nomWifi, setNomWifi] = useState('Wi-Fi Équipe');

  useEffect(() => {
    modifierEtatEquipe({ compteConnecte: ctx.compte, structure: ctx.structure });
  }, [ctx.compte, ctx.structure]);

  // Conflicts settled in the conflict window report here, where packages are imported.
  useEffect(() => ecouterMessagesSync((texte) => setMessage({ texte })), []);

  if (ctx.secondaire || !ctx.droits.peutGererEquipe) return null;

  return (
    <section class="korval-ecran korval-equipe" aria-labelledby="equipe-titre">
      <BlocWifi message={message} afficher={setMessage} />
      <BlocTentatives afficher={setMessage} />
      <div class="korval-carte">
        <BlocPaquets
          utilisateur={ctx.compte.identifiant}
          onMessage={(texte) => setMessage({ texte, erreur: texte === MSG_PAQUET_INVALIDE })}
          onImporte={ctx.rafraichirCompteurs}
        />
      </div>
      <FormulaireCollaborateur afficher={setMessage} nomWifi={nomWifi} setNomWifi={setNomWifi} />
      {invitationAffichee && (
        <BlocInvitation invitation={invitationAffichee} wifi={wifi} nomWifi={nomWifi} afficher={setMessage} />
      )}
      <VerificationCode afficher={setMessage} />
      <TableComptes afficher={setMessage} />
    </section>
  );
}
