// The certificate or diploma window: its heading, the preview and the PDF download. The
// outcome of the download is handed back to the training screen's message line.
import { useState } from 'preact/hooks';
import { enteteFenetreTitre, genererTitrePdf, type ImagesTitre, type TitreFormation } from '../../documents/certificat';
import { lireRessourceTexte } from '../../platform/ressources';
import { Dialogue } from '../composants/Dialogue';
import { Icone } from '../composants/Icone';
import { EDITEUR } from '../configurationEditeur';
import { ApercuTitre } from './ApercuTitre';

/** The publisher's three images as SVG markup, read from the files shipped beside the page. */
export async function lireImagesEditeur(): Promise<ImagesTitre> {
  const [logo, signature, cachet] = await Promise.all(
    [EDITEUR.logo, EDITEUR.signature, EDITEUR.cachet].map(lireRessourceTexte),
  );
  return { logo, signature, cachet };
}

interface Proprietes {
  titre: TitreFormation;
  message: string;
  onMessage: (message: string) => void;
  onFermer: () => void;
}

export function FenetreTitre({ titre, message, onMessage, onFermer }: Proprietes) {
  const [enCours, setEnCours] = useState(false);
  const entete = enteteFenetreTitre(titre);

  const telecharger = async () => {
    setEnCours(true);
    onMessage('Préparation du PDF officiel…');
    const resultat = await genererTitrePdf(titre, EDITEUR, { images: lireImagesEditeur });
    onMessage(resultat.message || 'Titre PDF généré.');
    setEnCours(false);
  };

  return (
    <Dialogue nom={entete} onFermer={onFermer} classe="korval-fenetre-titre">
      <div class="korval-fenetre-titre-entete">
        <h2 class="korval-modal-titre">{entete}</h2>
        <button type="button" class="korval-bouton compact" onClick={onFermer}>
          <Icone nom="fermer" taille={16} />
          Fermer
        </button>
      </div>
      <ApercuTitre titre={titre} />
      <div class="korval-fenetre-titre-actions">
        <button type="button" class="korval-bouton primaire" disabled={enCours} onClick={() => void telecharger()}>
          <Icone nom="exporter" taille={18} />
          Télécharger en PDF officiel
        </button>
      </div>
      {message && (
        <p class="korval-message" role="status">
          {message}
        </p>
      )}
    </Dialogue>
  );
}
