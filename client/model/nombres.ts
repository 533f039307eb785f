// Whole numbers and money as users read and type them: groups of three, the organisation's
// currency after the amount, halves rounded up. Amounts and quantities are whole numbers.

const ESPACES = /[ \u00a0\u202f]/g;

/** A value converted to a number; missing, empty or not-a-number counts as 0. */
export function versNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string') {
    if (!valeur.trim()) return 0;
    const n = Number(valeur);
    return Number.isFinite(n) ? n : 0;
  }
  if (typeof valeur === 'boolean') return valeur ? 1 : 0;
  return 0;
}

function grouper(chiffres: string, separateur: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, separateur);
}

/** "1 234 567 FCFA": no-break spaces inside the number, an ordinary space before the currency. */
export function formaterMontant(valeur: unknown, devise = 'FCFA'): string {
  // Math.round rounds halves towards +∞ exactly; floor(x + 0.5) errs where the addition rounds
  // (0.49999999999999994 would give 1).
  const arrondi = Math.round(versNombre(valeur));
  const signe = arrondi < 0 ? '-' : '';
  return `${signe}${grouper(String(Math.abs(arrondi)), '\u00a0')} ${devise || 'FCFA'}`;
}

/** What a numeric input shows: raw while focused, grouped with U+202F otherwise. */
export function afficherNombreSaisie(valeur: unknown, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  if (focalise) return String(valeur);
  const texte = String(valeur).replace(ESPACES, '').replace(',', '.');
  const n = Number(texte);
  if (texte === '' || !Number.isFinite(n)) return String(valeur);
  const entier = Math.trunc(n);
  const signe = entier < 0 ? '-' : '';
  return `${signe}${grouper(String(Math.abs(entier)), '\u202f')}`;
}

/** What is kept of a numeric input's typing: its digits and minus signs, spaces and the
 *  decimal part's separator dropped. */
export function texteSaisieNombre(texte: string): string {
  return texte
    .replace(ESPACES, '')
    .replace(',', '.')
    .replace(/[^0-9-]/g, '');
}

/** Applied to every change of a numeric input: the stored number, or '' for the empty value. */
export function lireNombreSaisi(texte: string): number | '' {
  const nettoye = texteSaisieNombre(texte);
  if (nettoye === '' || nettoye === '-') return '';
  const n = Number(nettoye);
  return Number.isFinite(n) ? n : '';
}

/** A plain number for indicators and lists (no currency). */
export function formaterNombre(valeur: unknown): string {
  const n = Math.round(versNombre(valeur));
  return `${n < 0 ? '-' : ''}${grouper(String(Math.abs(n)), '\u00a0')}`;
}
