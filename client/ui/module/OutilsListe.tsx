// The tools of the list (CSV import and export, list orientation, alignment, preview, blank
// form): inline on wide screens, behind an "Outils" button on phones whose panel is the
// reducer's `outils` layer (the back action closes it; `basculerOutils` opens and closes it;
// `ouvrirApercu` shows the document preview and closes the panel). None is built yet: until
// the documents arrive the row shows nothing.
import type { DefinitionModule, Fiche } from '../../model/types';
import type { Envoyer } from './useEtatEcran';

export interface ProprietesOutils {
  module: DefinitionModule;
  /** The visible list (search, filter and sort applied): what the exports take. */
  fiches: readonly Fiche[];
  telephone: boolean;
  peutEcrire: boolean;
  /** Phone layout: the tools panel is open. */
  ouvert: boolean;
  envoyer: Envoyer;
}

export function OutilsListe(_: ProprietesOutils) {
  return null;
}
