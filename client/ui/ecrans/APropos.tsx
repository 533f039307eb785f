// About screen: identity, version and purpose of the application, then the publisher's
// block (white background and dark text in both themes).
import { IDENTITE } from '../../model/catalogue';
import { EDITEUR, LOGO_APPLICATION } from '../configurationEditeur';

export function APropos() {
  return (
    <section class="korval-ecran" aria-labelledby="apropos-titre">
      <div class="korval-carte korval-apropos">
        <div class="korval-apropos-entete">
          <img class="korval-logo-apropos" src={LOGO_APPLICATION} alt={IDENTITE.nom} width={58} height={58} />
          <span class="korval-tuile-editeur">
            <img src={EDITEUR.logo} alt={EDITEUR.nom} height={34} />
          </span>
          <div>
            <h2 id="apropos-titre">À propos — {IDENTITE.nom}</h2>
            <p class="korval-attenue">Version publique {IDENTITE.version}</p>
          </div>
        </div>
        <p class="korval-paragraphe">{IDENTITE.finalite}</p>
        <p class="korval-paragraphe">
          <strong>Version publique :</strong> {IDENTITE.version}
          <br />
          <strong>Assistance officielle KORVAL (WhatsApp) :</strong> {EDITEUR.numeroAssistance}
          <br />
          <strong>Portail officiel :</strong> {EDITEUR.adresseWeb}
        </p>
        <hr class="korval-filet" />
        <div class="korval-bloc-editeur">
          <p class="korval-editeur-titre">Éditeur officiel</p>
          <p class="korval-editeur-slogan">{EDITEUR.slogan}</p>
          <div class="korval-editeur-signature">
            <p class="korval-editeur-pour">POUR KORVAL</p>
            <p>{EDITEUR.signataireTitre}</p>
            <div class="korval-editeur-images">
              <img src={EDITEUR.signature} alt="Signature" height={64} />
              <img src={EDITEUR.cachet} alt="Cachet KORVAL" height={86} width={86} />
            </div>
            <div class="korval-filet-degrade" />
            <p class="korval-editeur-nom">{EDITEUR.signataireNom}</p>
          </div>
        </div>
      </div>
    </section>
  );
}
