// Settings card of the organisation's identity as it appears on A4 documents: name, country
// and currency, signing town, signatory and header mentions. Edits change the settings in
// memory at once; the button stores them.
import { structurePourPays } from '../../store';
import type { Structure } from '../../store/types';
import { ChoixPays } from '../composants/ChoixPays';
import { Icone } from '../composants/Icone';

export function CarteIdentite({
  structure,
  modifier,
  enregistrer,
}: {
  structure: Structure;
  modifier(champs: Partial<Structure>): void;
  enregistrer(s: Structure): Promise<void>;
}) {
  const texte = (cle: keyof Structure, libelle: string, id: string) => (
    <div class="korval-champ">
      <label for={id}>{libelle}</label>
      <input
        id={id}
        type="text"
        value={String(structure[cle] ?? '')}
        onInput={(e) => modifier({ [cle]: e.currentTarget.value })}
      />
    </div>
  );

  return (
    <form
      id="param-identite"
      class="korval-carte korval-param-carte"
      aria-labelledby="param-identite-titre"
      onSubmit={(e) => {
        e.preventDefault();
        void enregistrer(structure);
      }}
    >
      <h3 id="param-identite-titre">Identité de votre entreprise et documents A4</h3>
      <div class="korval-param-grille">
        {texte('nomOrganisme', 'Entreprise *', 'param-entreprise')}
        <div class="korval-champ korval-param-double">
          <label for="param-pays">Pays & devise</label>
          <ChoixPays id="param-pays" code={structure.paysCode} onChange={(code) => modifier(structurePourPays(code))} />
        </div>
        {texte('villeSignature', 'Ville signature', 'param-ville')}
        {texte('signataireFonction', 'Fonction', 'param-fonction')}
        {texte('signataireNom', 'Signataire', 'param-signataire')}
        <div class="korval-champ korval-param-large">
          <label for="param-mentions">Mentions en-tête A4</label>
          <textarea
            id="param-mentions"
            rows={3}
            value={structure.mentionsDroite}
            onInput={(e) => modifier({ mentionsDroite: e.currentTarget.value })}
          />
        </div>
      </div>
      <div class="korval-param-actions">
        <button type="submit" class="korval-bouton primaire">
          <Icone nom="check" taille={18} />
          Enregistrer l'identité
        </button>
      </div>
    </form>
  );
}
