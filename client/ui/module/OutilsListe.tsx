// The tools of the list (CSV import and export, list orientation, alignment, preview, blank
// form): inline on wide screens, behind an "Outils" button on phones whose panel is the
// reducer's `outils` layer (the back action closes it; `basculerOutils` opens and closes it;
// using a tool closes it too).
import type { DefinitionModule, Fiche } from '../../model/types';
import { OutilsDocuments } from '../documents/OutilsDocuments';
import { ProgressionImport as OutilsDocumentsProgression } from '../documents/ProgressionImport';
import type { ApercuDocument, DocumentsModule } from '../documents/useDocumentsModule';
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
  documents: DocumentsModule;
  ouvrirApercu(apercu: ApercuDocument): void;
}

export function OutilsListe({
  fiches,
  telephone,
  peutEcrire,
  ouvert,
  envoyer,
  documents,
  ouvrirApercu,
}: ProprietesOutils) {
  const outils = (
    <OutilsDocuments
      documents={documents}
      fiches={fiches}
      peutEcrire={peutEcrire}
      ouvrirApercu={ouvrirApercu}
      utilise={telephone ? () => envoyer({ type: 'fermer', couche: 'outils' }) : undefined}
    />
  );
  if (!telephone) return <div class="korval-outils-liste">{outils}</div>;
  return (
    <div class="korval-outils-liste telephone">
      <button
        type="button"
        class="korval-bouton compact"
        aria-expanded={ouvert}
        onClick={() => envoyer({ type: 'basculerOutils' })}
      >
        Outils {ouvert ? '▴' : '▾'}
      </button>
      {ouvert && <div class="korval-outils-panneau korval-carte">{outils}</div>}
      {!ouvert && documents.progression && (
        <OutilsDocumentsProgression faits={documents.progression[0]} total={documents.progression[1]} />
      )}
    </div>
  );
}
