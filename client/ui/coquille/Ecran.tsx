// The screen of the current emplacement. Each arrival remounts the screen (its arrival
// work runs again); the module screen is keyed by module so it can keep per-module memory.
import type { EtatNavigation } from '../navigation/navigation';
import { EcranModule } from '../module/EcranModule';
import { Accueil } from '../ecrans/Accueil';
import { Aide } from '../ecrans/Aide';
import { APropos } from '../ecrans/APropos';
import { Journal } from '../ecrans/Journal';
import { EcranAVenir } from '../ecrans/EcranAVenir';
import { EcranEquipe } from '../equipe/EcranEquipe';
import { EcranParametres } from '../parametres/EcranParametres';
import { EcranFormation } from '../formation/EcranFormation';
import { EcranRapport } from '../rapport/EcranRapport';
import type { Compteurs } from '../../store';

export function Ecran({ nav, compteurs }: { nav: EtatNavigation; compteurs: Compteurs }) {
  const cle = `${nav.ecran}-${nav.visite}`;
  switch (nav.ecran) {
    case 'accueil':
      return <Accueil key={cle} compteurs={compteurs} />;
    case 'module':
      return <EcranModule key={`module-${nav.moduleId}`} moduleId={nav.moduleId} />;
    case 'parametres':
      return <EcranParametres key={cle} />;
    case 'journal':
      return <Journal key={cle} />;
    case 'aide':
      return <Aide key={cle} />;
    case 'equipe':
      return <EcranEquipe key={cle} />;
    case 'apropos':
      return <APropos key={cle} />;
    case 'formation':
      return <EcranFormation key={cle} />;
    case 'rapport':
      return <EcranRapport key={cle} />;
    default:
      return <EcranAVenir key={cle} ecran={nav.ecran} />;
  }
}
