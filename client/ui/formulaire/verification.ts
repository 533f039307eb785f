// Checks of a record form on save and of the quick-creation dialog. They run on the computed
// values, in form order, and never throw whatever was typed.
import { appliquerCalculs } from '../../model/catalogue';
import { verifierDateComplete } from '../../model/dates';
import type { DefinitionModule, Fiche } from '../../model/types';

export const msgObligatoire = (libelle: string) => `Le champ « ${libelle} » est obligatoire.`;
export const msgNegatif = (libelle: string) => `Le champ « ${libelle} » ne peut pas être négatif.`;

const estVide = (v: unknown) => v === undefined || v === null || String(v).trim() === '';

function estNegatif(v: unknown): boolean {
  if (estVide(v)) return false;
  const n =
    typeof v === 'number'
      ? v
      : Number(
          String(v)
            .replace(/[ \u00a0\u202f]/g, '')
            .replace(',', '.'),
        );
  return Number.isFinite(n) ? n < 0 : String(v).trim().startsWith('-');
}

/** One message per faulty field key; an empty object when the form may be saved. */
export function verifierFormulaire(module: DefinitionModule, valeurs: Fiche): Record<string, string> {
  const calculees = appliquerCalculs(module, valeurs);
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const v = calculees[champ.cle];
    if (champ.obligatoire && estVide(v)) {
      erreurs[champ.cle] = msgObligatoire(champ.libelle);
    } else if (champ.type === 'date' && !estVide(v)) {
      const r = verifierDateComplete(String(v));
      if (!r.valide) erreurs[champ.cle] = r.erreur;
    } else if ((champ.type === 'entier' || champ.type === 'montant') && estNegatif(v)) {
      erreurs[champ.cle] = msgNegatif(champ.libelle);
    }
  }
  return erreurs;
}

/** The first error of the quick-creation dialog, or null. */
export function verifierCreationRapide(module: DefinitionModule, valeurs: Fiche): string | null {
  const calculees = appliquerCalculs(module, valeurs);
  for (const champ of module.champs) {
    const v = calculees[champ.cle];
    if (champ.obligatoire && estVide(v)) return msgObligatoire(champ.libelle);
    if (champ.type === 'date' && !estVide(v)) {
      const r = verifierDateComplete(String(v));
      if (!r.valide) return `${champ.libelle} : ${r.erreur}`;
    }
  }
  return null;
}
