// How a form field presents itself from the catalogue alone: short label, placeholder, hint,
// estimated label width, and the pairing of fields into half-width columns on phones.
import type { DefinitionChamp } from '../../model/types';
import { typeDe } from './profilLargeur';

export const LARGEUR_DEMI_COLONNE_EM = 8.6;
export const TELEPHONE_EXEMPLE = '+242 06 612 34 56';

export interface PresentationChamp {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export type ColonneMobile = 'half' | 'full';

const LARGEUR_CARACTERE: [RegExp, number][] = [
  [/[MW@#%]/, 0.92],
  [/[A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ]/, 0.68],
  [/[mw]/, 0.78],
  [/[il1!.,;:'’|()[\] ]/, 0.32],
  [/[frtj\-/]/, 0.42],
];

export function largeurTexteEm(texte: string): number {
  let total = 0;
  for (const c of texte) total += LARGEUR_CARACTERE.find(([re]) => re.test(c))?.[1] ?? 0.56;
  return Math.round(total * 100) / 100;
}

const DEVISES_PARENTHESE = /\(\s*(fcfa|xaf|xof|cdf|usd|eur|f cfa)\s*\)/gi;
const MOTS_VIDES = ['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'et', 'ou', 'en', 'à', 'pour'];

function raccourcir(base: string): string {
  if (/^mode de r[èe]glement( utilis[ée]e?)?$/i.test(base.trim())) return 'Règlement';
  let t = base
    .replace(/\([^)]*\)/g, ' ')
    .replace(/ {2,}/g, ' ')
    .replace(/\s+/g, ' ');
  if (t.length > 24) {
    const coupe = /\s*[,;:]\s*/.exec(t);
    if (coupe) t = t.slice(0, coupe.index);
  }
  t = t.trim();
  t = t.charAt(0).toUpperCase() + t.slice(1);
  if (t.length > 22) {
    let reconstruit = '';
    for (const mot of t.split(' ')) {
      const essai = reconstruit ? `${reconstruit} ${mot}` : mot;
      if (essai.length > 22 && reconstruit.length >= 6) break;
      reconstruit = essai;
    }
    t = reconstruit;
  }
  if (t.length >= 5) {
    const mots = t.split(' ');
    const dernier = (mots.at(-1) ?? '').toLowerCase();
    if (mots.length > 1 && MOTS_VIDES.includes(dernier)) mots.pop();
    return mots.join(' ') || base;
  }
  return t || base;
}

const premiereMajuscule = (t: string) => t.charAt(0).toUpperCase() + t.slice(1);

export function estChampMontantLibelle(champ: DefinitionChamp): boolean {
  const cle = champ.cle.toLowerCase();
  const type = typeDe(champ);
  if (type === 'montant') return true;
  if (type !== 'calcule') return false;
  if (['moyenne', 'pct', 'pourcent'].some((m) => cle.includes(m))) return false;
  const marque = /\b(fcfa|xaf|xof|cdf|f cfa)\b/i.test(champ.libelle ?? '');
  return (
    marque ||
    ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'].some((m) => cle.includes(m))
  );
}

export function presentationChamp(champ: DefinitionChamp, devise = 'FCFA'): PresentationChamp {
  const labelComplet = (champ.libelle ?? '').trim() || champ.cle;
  const parenthese = /\(([^)]*)\)/.exec(labelComplet)?.[1]?.trim() ?? '';
  const base = labelComplet.replace(DEVISES_PARENTHESE, '').replace(/\s+/g, ' ').trim();
  const court = raccourcir(base);
  const courtSansDevise = court.replace(DEVISES_PARENTHESE, '').replace(/\s+/g, ' ').trim();
  const montant = estChampMontantLibelle(champ);
  const label = montant ? `${courtSansDevise} (${devise || 'FCFA'})` : courtSansDevise;
  const largeurEmEstimee = largeurTexteEm(champ.obligatoire ? `${label} *` : label);
  const type = typeDe(champ);
  const cle = champ.cle.toLowerCase();
  const compatibleDemiColonne =
    !champ.reference &&
    type !== 'textarea' &&
    largeurEmEstimee <= LARGEUR_DEMI_COLONNE_EM &&
    (['date', 'montant', 'entier', 'decimal', 'calcule', 'statut'].includes(type) ||
      (type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
      (type === 'texte' && !!champ.court));
  const enMinuscules = courtSansDevise.toLowerCase();
  let placeholder: string;
  if (type === 'montant') placeholder = 'Ex. 25 000';
  else if (type === 'entier') placeholder = 'Ex. 1';
  else if (type === 'decimal') placeholder = 'Ex. 10,5';
  else if (/telephone|tel|whatsapp/.test(cle)) placeholder = `Ex. ${TELEPHONE_EXEMPLE}`;
  else if (type === 'textarea') placeholder = 'Précisions ou notes (facultatif)';
  else placeholder = `Saisir ${enMinuscules}`;
  let hint: string;
  if (parenthese && !/^(fcfa|xaf|xof|cdf|auto)$/i.test(parenthese)) hint = premiereMajuscule(parenthese);
  else if (type === 'montant') hint = 'Chiffres uniquement (espaces auto)';
  else if (type === 'calcule') hint = 'Calcul automatique en temps réel';
  else if (type === 'select' || type === 'statut') hint = 'Choisir une option';
  else if (type === 'textarea') hint = 'Notes facultatives';
  else hint = `Renseigner : ${enMinuscules}`;
  return {
    label,
    labelComplet,
    placeholder,
    hint,
    tooltip: `${labelComplet} — ${hint}`,
    largeurEmEstimee,
    compatibleDemiColonne,
  };
}

export function colonnesMobiles(champs: readonly DefinitionChamp[], devise = 'FCFA'): Record<string, ColonneMobile> {
  const resultat: Record<string, ColonneMobile> = {};
  let attente: string | undefined;
  for (const champ of champs) {
    if (presentationChamp(champ, devise).compatibleDemiColonne) {
      if (attente === undefined) attente = champ.cle;
      else {
        resultat[attente] = 'half';
        resultat[champ.cle] = 'half';
        attente = undefined;
      }
    } else {
      if (attente !== undefined) resultat[attente] = 'full';
      attente = undefined;
      resultat[champ.cle] = 'full';
    }
  }
  if (attente !== undefined) resultat[attente] = 'full';
  return resultat;
}
