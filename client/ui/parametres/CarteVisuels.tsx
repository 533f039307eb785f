// Settings card of the images put on A4 documents (logo, signature, stamp): each is imported
// from a file and stored at once, with its switch; one button goes back to hand signing.
import type { Structure } from '../../store/types';
import { Icone } from '../composants/Icone';
import {
  lireImage,
  MSG_RETOUR_MANUSCRIT,
  MSG_VISUEL_ILLISIBLE,
  MSG_VISUEL_IMPORTE,
  type ChampVisuel,
  type DrapeauVisuel,
} from './structure';

const VISUELS: { champ: ChampVisuel; drapeau: DrapeauVisuel; bouton: string; case: string; largeur: number }[] = [
  {
    champ: 'logoDataUrl',
    drapeau: 'afficherLogo',
    bouton: 'Importer mon logo',
    case: 'Afficher mon logo sur les PDF',
    largeur: 80,
  },
  {
    champ: 'signatureDataUrl',
    drapeau: 'apposerSignature',
    bouton: 'Importer ma signature',
    case: 'Apposer ma signature',
    largeur: 80,
  },
  {
    champ: 'cachetDataUrl',
    drapeau: 'apposerCachet',
    bouton: 'Importer mon cachet',
    case: 'Apposer mon cachet',
    largeur: 44,
  },
];

export function CarteVisuels({
  structure,
  enregistrer,
  informer,
}: {
  structure: Structure;
  enregistrer(s: Structure, texte?: string): Promise<void>;
  informer(texte: string, erreur?: boolean): void;
}) {
  const importerVisuel = async (champ: ChampVisuel, drapeau: DrapeauVisuel, input: HTMLInputElement) => {
    const fichier = input.files?.[0];
    input.value = '';
    if (!fichier) return;
    const dataUrl = await lireImage(fichier);
    if (!dataUrl) return informer(MSG_VISUEL_ILLISIBLE, true);
    await enregistrer({ ...structure, [champ]: dataUrl, [drapeau]: true }, MSG_VISUEL_IMPORTE);
  };

  return (
    <div id="param-visuels" class="korval-carte korval-param-carte" role="group" aria-labelledby="param-visuels-titre">
      <h3 id="param-visuels-titre">Logo, signature et cachet client sur vos documents A4</h3>
      {VISUELS.map((v) => (
        <div key={v.champ} class="korval-param-visuel">
          <label class="korval-bouton">
            <Icone nom="importer" taille={18} />
            {v.bouton}
            <input
              type="file"
              accept="image/png,image/jpeg,image/webp"
              class="korval-visuellement-cache"
              onChange={(e) => void importerVisuel(v.champ, v.drapeau, e.currentTarget)}
            />
          </label>
          <label class="korval-case">
            <input
              type="checkbox"
              checked={structure[v.drapeau] === true}
              onChange={(e) => void enregistrer({ ...structure, [v.drapeau]: e.currentTarget.checked })}
            />
            {v.case}
          </label>
          <span class="korval-apercu-visuel" style={{ maxWidth: `${v.largeur}px` }}>
            {structure[v.champ] ? <img src={structure[v.champ]} alt={v.bouton.replace('Importer ', '')} /> : '—'}
          </span>
        </div>
      ))}
      <div class="korval-param-actions">
        <button
          type="button"
          class="korval-bouton"
          onClick={() =>
            void enregistrer({ ...structure, apposerSignature: false, apposerCachet: false }, MSG_RETOUR_MANUSCRIT)
          }
        >
          <Icone nom="crayon" taille={18} />
          Retour au manuscrit
        </button>
      </div>
    </div>
  );
}
