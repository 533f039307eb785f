// The invitation on display: code, exact link, WhatsApp text, copy and send buttons, and the
// QR code of the link. Not persisted: it disappears when the application restarts. While
// sharing is off only the code shows, with how to get a link a phone can open: no QR code,
// nothing to copy or send.
import { genererQrCodeSvg } from '../../team/qrcode';
import { messageDeLInvitation } from '../../team/collaborateurs';
import type { EtatWifi } from '../../team/etatEquipe';
import { lienOuvrable, MSG_LIEN_SANS_PARTAGE, type Invitation } from '../../team/invitations';
import { ouvrirWhatsApp } from '../../documents/partageWhatsApp';
import { copierTexte } from '../../platform/page';
import { Icone } from '../composants/Icone';
import type { Message } from './BlocWifi';

export function BlocInvitation({
  invitation,
  wifi,
  nomWifi,
  afficher,
}: {
  invitation: Invitation;
  wifi: EtatWifi;
  nomWifi: string;
  afficher: (m: Message) => void;
}) {
  const lien = lienOuvrable(invitation.code, wifi);
  const message = messageDeLInvitation(invitation, nomWifi);
  const copier = async (texte: string, reussite: string) => {
    const ok = await copierTexte(texte);
    afficher(
      ok
        ? { texte: reussite }
        : { texte: 'Copie impossible sur cet appareil : sélectionnez le texte et copiez-le à la main.', erreur: true },
    );
  };
  return (
    <div class="korval-carte korval-equipe-invitation" aria-label={`Invitation ${invitation.code}`}>
      <div class="korval-equipe-invitation-texte">
        <p class="korval-equipe-code">Code d'invitation 15 minutes : {invitation.code}</p>
        {lien && message ? (
          <>
            <p class="korval-equipe-lien">Lien exact : {lien}</p>
            <pre class="korval-equipe-message">{message}</pre>
            <div class="korval-equipe-actions gauche">
              <button
                type="button"
                class="korval-bouton"
                onClick={() => void copier(lien, "Lien d'invitation exact copié dans le presse-papiers.")}
              >
                <Icone nom="copier" taille={18} />
                Copier le lien
              </button>
              <button
                type="button"
                class="korval-bouton"
                onClick={() => void copier(message, "Message d'invitation copié dans le presse-papiers.")}
              >
                <Icone nom="copier" taille={18} />
                Copier l'invitation
              </button>
              <button
                type="button"
                class="korval-bouton primaire"
                onClick={() => void ouvrirWhatsApp(message, invitation.telephone_whatsapp)}
              >
                <Icone nom="partage" taille={18} />
                Envoyer sur WhatsApp
              </button>
            </div>
          </>
        ) : (
          <p class="korval-message korval-equipe-sans-lien" role="note">
            {MSG_LIEN_SANS_PARTAGE}
          </p>
        )}
      </div>
      {lien && (
        <figure class="korval-equipe-qr">
          <img
            src={genererQrCodeSvg(lien, 200)}
            width={176}
            height={176}
            alt={`QR Code invitation ${invitation.code}`}
          />
          <figcaption>Scanner pour rejoindre</figcaption>
        </figure>
      )}
    </div>
  );
}
