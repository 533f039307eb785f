// Screens whose content arrives with a later version: the registry and menus already lead
// here, so navigation and permissions work end to end.
import type { IdEcran } from '../contexte';
import { registreEcrans } from '../navigation/registre';

const ICONES: Partial<Record<IdEcran, string>> = { parametres: 'parametres', equipe: 'equipe' };

export function EcranAVenir({ ecran }: { ecran: IdEcran }) {
  return (
    <section class="korval-ecran" aria-labelledby="ecran-titre">
      <div class="korval-carte korval-carte-a-venir">
        <img
          class="korval-icone"
          src={`icones/${ICONES[ecran] ?? 'info'}.svg`}
          alt=""
          aria-hidden="true"
          width={32}
          height={32}
        />
        <h2 id="ecran-titre">{registreEcrans[ecran].titreDefaut}</h2>
        <p class="korval-attenue">Cet écran sera disponible dans une prochaine version de l'application.</p>
      </div>
    </section>
  );
}
