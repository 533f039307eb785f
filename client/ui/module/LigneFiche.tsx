// One row of the records table: selection box, cells (status badge, example mark, alignment
// settings on the wide table) and the row's actions.
import { champParCle } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import { celluleAlignee } from '../documents/celluleAlignee';
import type { DocumentsModule } from '../documents/useDocumentsModule';
import { couleurStatut, estExemple, texteCellule, titreFiche, type Alignement } from './listeModule';

export interface Colonne {
  cle: string;
  entete: string;
  alignement: Alignement;
}

export const classeAlignement = (a: Alignement) => (a === 'droite' ? 'a-droite' : a === 'centre' ? 'a-centre' : '');

/** What the rows take from the table's properties. */
export interface ProprietesLignes {
  module: DefinitionModule;
  telephone: boolean;
  devise: string;
  selection: ReadonlySet<string>;
  peutEcrire: boolean;
  onBasculer(id: string): void;
  onOuvrir(fiche: Fiche): void;
  onModifier(fiche: Fiche): void;
  onActions(fiche: Fiche): void;
  /** Table alignment (wide table only): each cell's alignment and padding, choosing a target. */
  documents?: DocumentsModule;
}

export function LigneFiche({
  fiche,
  colonnes,
  liste: p,
}: {
  fiche: Fiche;
  colonnes: readonly Colonne[];
  liste: ProprietesLignes;
}) {
  const cellule = (col: Colonne, index: number) => {
    const champ = champParCle(p.module, col.cle);
    const valeur = fiche[col.cle];
    const texte = texteCellule(champ, valeur, p.devise);
    const exemple = index === 0 && estExemple(fiche);
    const contenu =
      champ?.type === 'statut' && texte ? (
        <span class={`korval-badge ${couleurStatut(valeur)}${p.telephone ? ' petit' : ''}`}>{texte}</span>
      ) : (
        texte
      );
    const aligne =
      !p.telephone && p.documents ? celluleAlignee(p.documents, p.module, String(fiche.id ?? ''), col.cle) : null;
    return (
      <td
        class={`${classeAlignement(col.alignement)}${index === 1 ? ' deuxieme' : ''}${aligne?.class ? ` ${aligne.class}` : ''}`}
        title={champ?.type !== 'statut' ? texte : undefined}
        style={aligne?.style}
        onClick={p.telephone ? () => p.onOuvrir(fiche) : aligne?.onClick}
        onDblClick={aligne?.onDblClick}
      >
        {exemple && <span class="korval-badge gris korval-exemple">{p.telephone ? 'EX' : 'EXEMPLE'}</span>}
        {contenu}
      </td>
    );
  };

  const id = String(fiche.id ?? '');
  const premiere = fiche[p.module.colonnes[0]!];
  const nomSelection = premiere !== undefined && premiere !== null && String(premiere) !== '' ? String(premiere) : id;
  return (
    <tr class={p.selection.has(id) ? 'selectionnee' : undefined} data-id={id}>
      <td class="selection">
        <input
          type="checkbox"
          aria-label={`Sélectionner ${nomSelection}`}
          checked={p.selection.has(id)}
          onChange={() => p.onBasculer(id)}
        />
      </td>
      {colonnes.map((c, i) => cellule(c, i))}
      <td class="actions">
        {p.telephone ? (
          <button
            type="button"
            class="korval-bouton compact korval-points"
            aria-label={`Actions pour ${titreFiche(fiche)}`}
            onClick={() => p.onActions(fiche)}
          >
            ⋮
          </button>
        ) : (
          <div class="korval-actions-ligne">
            <button type="button" class="korval-bouton compact" onClick={() => p.onOuvrir(fiche)}>
              Ouvrir
            </button>
            {p.peutEcrire && (
              <button
                type="button"
                class="korval-bouton compact korval-crayon"
                aria-label="Modifier"
                title="Modifier"
                onClick={() => p.onModifier(fiche)}
              >
                <svg
                  viewBox="0 0 24 24"
                  width="16"
                  height="16"
                  aria-hidden="true"
                  fill="none"
                  stroke="currentColor"
                  stroke-width="2"
                  stroke-linecap="round"
                  stroke-linejoin="round"
                >
                  <path d="M12 20h9" />
                  <path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z" />
                </svg>
              </button>
            )}
          </div>
        )}
      </td>
    </tr>
  );
}
