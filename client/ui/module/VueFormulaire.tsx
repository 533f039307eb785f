// The form view of the module screen: heading, the training shortcut, the fields and the
// save and cancel buttons. Values, errors and saving come from the form hook.
import { moduleParTable } from '../../model/catalogue';
import type { DefinitionModule } from '../../model/types';
import { GrilleChamps } from '../formulaire/GrilleChamps';
import type { EtatEcran } from './etatEcran';
import type { Envoyer } from './useEtatEcran';
import type { FormulaireModule } from './useFormulaireModule';

export interface ProprietesVueFormulaire {
  module: DefinitionModule;
  formulaire: FormulaireModule;
  etat: EtatEcran;
  envoyer: Envoyer;
  references: Record<string, string[]>;
  devise: string;
  formation: boolean;
  peutEcrire: boolean;
  onEntrainer(): void;
}

/** The form's title, the same on the desktop heading and in the phone bar. */
export const titreFormulaire = (module: DefinitionModule, edition: boolean) =>
  `${edition ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`;

export function VueFormulaire({ module, formulaire, etat, envoyer, ...p }: ProprietesVueFormulaire) {
  const quitter = () => envoyer({ type: 'quitterVue' });
  return (
    <form
      class="korval-formulaire korval-carte"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void formulaire.enregistrer();
      }}
    >
      <div class="korval-formulaire-entete sans-telephone">
        <h2>{titreFormulaire(module, !!etat.edition)}</h2>
        <button type="button" class="korval-bouton" onClick={quitter}>
          Retour à la liste
        </button>
      </div>
      {!etat.edition && !p.formation && (
        <button type="button" class="korval-bouton compact korval-entrainer" onClick={p.onEntrainer}>
          S'entraîner sur ce formulaire
        </button>
      )}
      <GrilleChamps
        prefixe={`champ-${module.id}`}
        champs={module.champs}
        valeurs={formulaire.valeurs}
        erreurs={formulaire.erreurs}
        devise={p.devise}
        suggestions={p.references}
        creationRapide={p.peutEcrire ? (champ) => envoyer({ type: 'ouvrirRapide', champ }) : undefined}
        objetReference={(t) => moduleParTable(t)?.objetCentral ?? ''}
        onChange={formulaire.changerChamp}
      />
      <div class="korval-formulaire-actions">
        <button type="button" class="korval-bouton" onClick={quitter}>
          Annuler
        </button>
        <button type="submit" class="korval-bouton primaire" disabled={formulaire.enCours}>
          {etat.edition ? 'Mettre à jour' : 'Enregistrer'}
        </button>
      </div>
    </form>
  );
}
