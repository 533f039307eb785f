// Sticky header of the shell: back (tablets), menu (phones, tablets), side-bar fold
// (computers), logos and title, then theme, settings and padlock buttons.
import type { Ref } from 'preact';
import { IDENTITE } from '../../model/catalogue';
import { Icone } from '../composants/Icone';
import { EDITEUR, LOGO_APPLICATION } from '../configurationEditeur';
import type { ClasseAffichage } from '../affichage/useAffichage';
import type { Theme } from '../affichage/theme';

interface Proprietes {
  classe: ClasseAffichage;
  refTitre: Ref<HTMLHeadingElement>;
  afficherRetour: boolean;
  tiroirOuvert: boolean;
  barreRepliee: boolean;
  theme: Theme;
  afficherParametres: boolean;
  identifiant: string;
  /** Secondary device: the padlock ends the collaborator's session instead of locking. */
  secondaire?: boolean;
  onRetour: () => void;
  onMenu: () => void;
  onReplier: () => void;
  onTheme: () => void;
  onParametres: () => void;
  onVerrouiller: () => void;
}

export function EnTete(p: Proprietes) {
  const { classe } = p;
  return (
    <header class="korval-entete non-imprimable">
      <div class="korval-entete-marque">
        {classe === 'tablette' && p.afficherRetour && (
          <button type="button" class="korval-bouton-icone" aria-label="Retour" onClick={p.onRetour}>
            <Icone nom="chevron-gauche" />
          </button>
        )}
        {classe !== 'ordinateur' && (
          <button
            type="button"
            class="korval-bouton-menu"
            aria-label="Menu principal"
            aria-expanded={p.tiroirOuvert}
            aria-controls="korval-tiroir-modules"
            onClick={p.onMenu}
          >
            <Icone nom="menu" />
            {classe === 'tablette' && <span>Modules</span>}
          </button>
        )}
        {classe === 'ordinateur' && (
          <button
            type="button"
            class="korval-bouton compact korval-bouton-repli"
            aria-expanded={!p.barreRepliee}
            aria-controls="korval-barre-laterale"
            onClick={p.onReplier}
          >
            <Icone nom="menu" taille={18} />
            {p.barreRepliee ? 'Afficher menu' : 'Masquer menu'}
          </button>
        )}
        <img class="korval-logo-app" src={LOGO_APPLICATION} alt="" width={34} height={34} />
        {classe === 'ordinateur' && (
          <span class="korval-tuile-editeur">
            <img src={EDITEUR.logo} alt={EDITEUR.nom} height={26} />
          </span>
        )}
        <h1 class="korval-titre-app" ref={p.refTitre}>
          {IDENTITE.nom}
        </h1>
      </div>
      <div class="korval-entete-actions">
        {classe !== 'telephone' && (
          <button
            type="button"
            class="korval-bouton-icone"
            aria-label="Changer de thème"
            title="Changer de thème"
            onClick={p.onTheme}
          >
            <Icone nom={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'} />
          </button>
        )}
        {classe !== 'telephone' && p.afficherParametres && (
          <button
            type="button"
            class="korval-bouton-icone"
            aria-label="Paramètres"
            title="Paramètres"
            onClick={p.onParametres}
          >
            <Icone nom="parametres" />
          </button>
        )}
        <button
          type="button"
          class="korval-bouton-icone korval-bouton-cadenas"
          aria-label={p.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={p.secondaire ? `Déconnexion (${p.identifiant})` : `Verrouiller (${p.identifiant})`}
          onClick={p.onVerrouiller}
        >
          <Icone nom="cadenas" />
        </button>
      </div>
    </header>
  );
}
