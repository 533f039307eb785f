// Quick creation of a referenced record (a patient from a consultation) without leaving the
// form: the first six plain fields of the referenced module, checked, then saved.
import { useState } from 'preact/hooks';
import { appliquerCalculs, valeursParDefaut } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import { Dialogue } from '../composants/Dialogue';
import { GrilleChamps } from './GrilleChamps';
import { verifierCreationRapide } from './verification';
import './formulaire.css';

export interface ProprietesCreationRapide {
  module: DefinitionModule;
  devise: string;
  /** Saves the values; answers null on success or the message to show. */
  creer(valeurs: Fiche): Promise<string | null>;
  onFermer(): void;
}

export const champsCreationRapide = (module: DefinitionModule) =>
  module.champs.filter((c) => c.type !== 'calcule' && c.type !== 'textarea').slice(0, 6);

export function CreationRapide({ module, devise, creer, onFermer }: ProprietesCreationRapide) {
  const [valeurs, setValeurs] = useState<Fiche>(() => valeursParDefaut(module));
  const [erreur, setErreur] = useState<string | null>(null);
  const [envoi, setEnvoi] = useState(false);
  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (envoi) return;
    const calculees = appliquerCalculs(module, valeurs);
    const faute = verifierCreationRapide(module, calculees);
    if (faute) {
      setErreur(faute);
      return;
    }
    setEnvoi(true);
    const message = await creer({ ...calculees, est_exemple: false });
    setEnvoi(false);
    if (message) setErreur(message);
  };
  return (
    <Dialogue
      nom={`Création rapide — ${module.objetCentral}`}
      onFermer={onFermer}
      classe="korval-creation-rapide"
      focusChamp
    >
      <div class="korval-modal-barre">
        <h2 class="korval-modal-titre">Création rapide — {module.objetCentral}</h2>
        <button type="button" class="korval-bouton compact" onClick={onFermer}>
          Fermer
        </button>
      </div>
      <form onSubmit={soumettre} noValidate>
        <GrilleChamps
          prefixe="rapide"
          rapide
          champs={champsCreationRapide(module)}
          valeurs={valeurs}
          erreurs={{}}
          devise={devise}
          onChange={(cle, v) => {
            setValeurs((anciennes) => appliquerCalculs(module, { ...anciennes, [cle]: v }));
            setErreur(null);
          }}
        />
        {erreur && (
          <p class="korval-message erreur" role="alert">
            {erreur}
          </p>
        )}
        <div class="korval-modal-actions">
          <button type="button" class="korval-bouton" onClick={onFermer}>
            Annuler
          </button>
          <button type="submit" class="korval-bouton primaire" disabled={envoi}>
            Créer et sélectionner
          </button>
        </div>
      </form>
    </Dialogue>
  );
}
