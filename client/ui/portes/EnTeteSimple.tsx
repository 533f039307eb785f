// The plain header above the gate screens: application logo and name only.
import { IDENTITE } from '../../model/catalogue';
import { LOGO_APPLICATION } from '../configurationEditeur';

export function EnTeteSimple() {
  return (
    <header class="korval-entete korval-entete-simple non-imprimable">
      <div class="korval-entete-marque">
        <img class="korval-logo-app" src={LOGO_APPLICATION} alt={IDENTITE.nom} width={34} height={34} />
        <h1 class="korval-titre-app">{IDENTITE.nom}</h1>
      </div>
    </header>
  );
}
