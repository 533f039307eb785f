// The two package buttons of the team screen ("Équipe & Wi-Fi local"): export this device's
// package, import another device's. The outcome goes to the team screen's banner through
// `onMessage`; conflicts found by an import join the pending list, which opens the window.
import { useRef, useState } from 'preact/hooks';
import { exporterPaquetSync, importerPaquetSync, lireFichierTexte, MSG_PAQUET_INVALIDE } from '../../sync';
import { Icone } from '../composants/Icone';
import { Progression } from '../parametres/Progression';

interface Proprietes {
  utilisateur: string;
  onMessage: (message: string) => void;
  /** After an import that may have changed the tables: the shell recounts the dashboard. */
  onImporte?: () => void;
}

export function BlocPaquets({ utilisateur, onMessage, onImporte }: Proprietes) {
  const [enCours, setEnCours] = useState(false);
  const [etape, setEtape] = useState('');
  const choix = useRef<HTMLInputElement>(null);

  const exporter = async () => {
    setEnCours(true);
    setEtape('Préparation du paquet…');
    const r = await exporterPaquetSync();
    setEnCours(false);
    onMessage(r.message);
  };

  const importer = async (input: HTMLInputElement) => {
    const fichier = input.files?.[0];
    input.value = '';
    if (!fichier) return;
    setEnCours(true);
    setEtape('Lecture du paquet…');
    const lu = await lireFichierTexte(fichier);
    const r = lu.ok ? await importerPaquetSync(lu.texte, utilisateur || 'proprietaire', setEtape) : null;
    setEnCours(false);
    onMessage(r ? r.message : MSG_PAQUET_INVALIDE);
    if (r?.ok) onImporte?.();
  };

  return (
    <div class="korval-bloc-paquets">
      <div class="korval-param-actions">
        <button type="button" class="korval-bouton" disabled={enCours} onClick={() => void exporter()}>
          <Icone nom="exporter" taille={18} />
          Exporter paquet sync (.json)
        </button>
        <label class={`korval-bouton ${enCours ? 'korval-desactive' : ''}`} aria-disabled={enCours}>
          <Icone nom="importer" taille={18} />
          Importer paquet sync (.json)
          <input
            ref={choix}
            type="file"
            accept="application/json"
            class="korval-visuellement-cache"
            disabled={enCours}
            onChange={(e) => void importer(e.currentTarget)}
          />
        </label>
      </div>
      <Progression actif={enCours} etape={etape} />
    </div>
  );
}
