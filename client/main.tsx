// Entry point: applies the stored theme, the display classes and the form preferences before
// the first paint, then mounts the user interface into the page's root element.
import { render } from 'preact';
// First: the app-mode window's native bridge takes its secret out of the address before
// anything else reads the address.
import './platform/pontNatif';
import { demanderStockagePersistant } from './platform/stockagePersistant';
import { Application } from './ui/Application';
import { estAffichageTelephone, mesurerFenetre } from './ui/affichage/classes';
import { appliquerAffichageFormulaire, lireAffichageFormulaire } from './ui/affichage/preferences';
import { appliquerTheme, lireTheme } from './ui/affichage/theme';
import './ui/styles/jetons.css';
import './ui/styles/composants.css';
import './ui/styles/coquille.css';
import './ui/styles/barres.css';
import './ui/styles/adaptations.css';
import './ui/styles/portes.css';
import './ui/styles/ecrans.css';

const telephone = estAffichageTelephone(mesurerFenetre());
document.documentElement.classList.toggle('korval-apk-phone', telephone);
appliquerTheme(lireTheme());
appliquerAffichageFormulaire(lireAffichageFormulaire(undefined, telephone), undefined, telephone);

void demanderStockagePersistant();

const racine = document.getElementById('app');
if (racine) {
  racine.textContent = '';
  render(<Application />, racine);
}
