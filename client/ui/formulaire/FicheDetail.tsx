// The record sheet: heading, version, status badge, and every field with its short label.
// The module screen puts the document and sharing buttons after "Supprimer" and "Modifier".
import type { ComponentChildren } from 'preact';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../../model/types';
import { texteCellule } from '../../model/colonnes';
import { couleurStatut } from '../composants/couleurStatut';
import { presentationChamp } from './presentationChamp';

export interface ProprietesFiche {
  module: DefinitionModule;
  fiche: Fiche;
  devise: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onModifier(): void;
  onSupprimer(): void;
  /** "WhatsApp", the sheet orientation, "Aperçu", "Imprimer", "Exporter PDF". */
  actionsDocuments?: ComponentChildren;
  /** What a module adds under the fields (an invoice's payments, a patient's merge). */
  complements?: ComponentChildren;
}

export function enTeteFiche(module: DefinitionModule, fiche: Fiche): string {
  const colonne = module.colonnes[0];
  const premiere = colonne === undefined ? undefined : fiche[colonne];
  const valeur =
    premiere !== undefined && premiere !== null && String(premiere) !== ''
      ? String(premiere)
      : String(fiche.id ?? '').slice(0, 8);
  return `Fiche ${module.objetCentral} — ${valeur}`;
}

/** A value of the sheet: money in money text, anything else as text, "—" when absent
 *  (an amount never entered is not shown as zero). */
export function texteValeurFiche(champ: DefinitionChamp, valeur: unknown, devise: string): string {
  if (valeur === undefined || valeur === null || String(valeur) === '') return '—';
  return texteCellule(champ, valeur, devise);
}

const CLE_INSECABLE = /^(numero|num|code|ref|reference|matricule)(_|$)|telephone|tel|whatsapp/i;

/** A value read in one piece (file number, telephone, date, amount): never broken across lines. */
export function estInsecable(champ: DefinitionChamp): boolean {
  return ['date', 'montant', 'entier', 'calcule'].includes(champ.type ?? '') || CLE_INSECABLE.test(champ.cle);
}

export function FicheDetail({
  module,
  fiche,
  devise,
  peutEcrire,
  peutSupprimer,
  onModifier,
  onSupprimer,
  actionsDocuments,
  complements,
}: ProprietesFiche) {
  const statut = fiche.statut;
  return (
    <article class="korval-fiche korval-carte">
      <header class="korval-fiche-entete">
        <div>
          <h2>{enTeteFiche(module, fiche)}</h2>
          <div class="korval-fiche-version">Version {String(fiche.version_enregistrement ?? 1)}</div>
        </div>
        {statut !== undefined && statut !== null && String(statut) !== '' && (
          <span class={`korval-badge ${couleurStatut(statut)}`}>{String(statut)}</span>
        )}
      </header>
      <dl class="korval-fiche-grille">
        {module.champs.map((champ) => {
          const texte = texteValeurFiche(champ, fiche[champ.cle], devise);
          const long = champ.type === 'textarea';
          const insecable = !long && estInsecable(champ);
          // On phones a value that would not fit half the width takes both columns.
          const large = long || texte.length > 26 || (insecable && texte.length > 11);
          return (
            <div
              class={`korval-fiche-item${large ? ' large' : ''}${long ? ' texte-long' : ''}${insecable ? ' insecable' : ''}`}
              data-cle={champ.cle}
            >
              <dt>{presentationChamp(champ, devise).label}</dt>
              <dd>{texte}</dd>
            </div>
          );
        })}
      </dl>
      {complements}
      <div class="korval-fiche-actions">
        {peutSupprimer && (
          <button type="button" class="korval-bouton destructif" onClick={onSupprimer}>
            Supprimer
          </button>
        )}
        {peutEcrire && (
          <button type="button" class="korval-bouton primaire" onClick={onModifier}>
            Modifier
          </button>
        )}
        {actionsDocuments}
      </div>
    </article>
  );
}
