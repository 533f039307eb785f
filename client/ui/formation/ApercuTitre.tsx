// On-screen preview of a certificate or diploma inside its window: the same texts and
// publisher identity as the PDF, drawn with the page's own elements.
import { attestationApercu, intituleTitre, type EditeurTitre, type TitreFormation } from '../../documents/certificat';
import { EDITEUR } from '../configurationEditeur';

export function ApercuTitre({ titre, editeur = EDITEUR }: { titre: TitreFormation; editeur?: EditeurTitre }) {
  return (
    <div class="korval-titre-apercu" data-testid="apercu-titre">
      <div class="korval-titre-bande" aria-hidden="true">
        <span />
        <span />
      </div>
      <div class="korval-titre-entete">
        <div class="korval-titre-editeur">
          <strong>{editeur.nom}</strong>
          <em>{editeur.slogan}</em>
          <span>{editeur.numeroAssistance}</span>
        </div>
        <img class="korval-titre-logo" src={EDITEUR.logo} alt={editeur.nom} height={52} />
        <div class="korval-titre-references">
          <span>
            <strong>Réf. :</strong> {titre.reference}
          </span>
          <span>Réussite : {titre.dateReussite}</span>
          <span>Délivré le : {titre.dateDelivrance}</span>
        </div>
      </div>
      <p class="korval-titre-intitule">{intituleTitre(titre)}</p>
      <p class="korval-titre-apprenant">{titre.apprenant}</p>
      <p class="korval-titre-attestation">{attestationApercu(titre, editeur)}</p>
      <div class="korval-titre-signature">
        <span class="korval-titre-lieu">Fait à Brazzaville, le {titre.dateDelivrance}</span>
        <span class="korval-titre-pour">POUR {editeur.nom}</span>
        <span class="korval-titre-signataire">{editeur.signataireTitre}</span>
        <div class="korval-titre-images">
          <img class="korval-titre-signature-image" src={EDITEUR.signature} alt="Signature" />
          <img class="korval-titre-cachet" src={EDITEUR.cachet} alt={`Cachet ${editeur.nom}`} width={92} height={92} />
        </div>
        <span class="korval-titre-filet" aria-hidden="true" />
        <span class="korval-titre-signataire bleu">{editeur.signataireNom}</span>
      </div>
    </div>
  );
}
