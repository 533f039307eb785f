// Date texts "JJ/MM/AAAA": today's date, the typing mask and the two levels of checking.
// The messages are the ones users see under a date field; their order matters (the full
// check reports the format, then the month, then the year, then a day that does not exist).

export const MSG_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
export const MSG_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MSG_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MSG_FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MSG_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const msgDateInexistante = (date: string) => `La date ${date} n'existe pas dans le calendrier.`;

export type ResultatDate = { valide: true; iso?: string } | { valide: false; erreur: string };

const deux = (n: number) => String(n).padStart(2, '0');

/** The local calendar date of the device as "JJ/MM/AAAA". */
export function dateDuJour(maintenant: Date = new Date()): string {
  return `${deux(maintenant.getDate())}/${deux(maintenant.getMonth() + 1)}/${maintenant.getFullYear()}`;
}

const ISO_EN_TETE = /^(\d{4})-(\d{2})-(\d{2})/;

/** "2026-11-20…" → "20/11/2026"; any other text comes back unchanged. */
export function isoVersDate(texte: string): string {
  const m = ISO_EN_TETE.exec(texte);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : texte;
}

/** "20/11/2026" → "2026-11-20" (for sorting and system pickers); other texts unchanged. */
export function dateVersIso(texte: string): string {
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(texte.trim());
  return m ? `${m[3]}-${m[2]}-${m[1]}` : texte;
}

/** Applied to every change of a date input: the separators are never typed. */
export function masquerDate(brut: string): string {
  const texte = brut.trim();
  if (ISO_EN_TETE.test(texte)) return isoVersDate(texte);
  const chiffres = brut.replace(/\D/g, '').slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

export function estBissextile(annee: number): boolean {
  return (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0;
}

export function joursDansMois(annee: number, mois: number): number {
  return [31, estBissextile(annee) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][mois - 1] ?? 0;
}

/** Check after every masked change: an incomplete date is not an error while typing. */
export function verifierDateSaisie(texte: string, obligatoire: boolean): ResultatDate {
  const t = texte.trim();
  if (!t) return obligatoire ? { valide: false, erreur: MSG_DATE_OBLIGATOIRE } : { valide: true };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MSG_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MSG_MOIS };
  }
  if (t.length === 10) return verifierDateComplete(t);
  return { valide: true };
}

/** Check on loss of focus, on a picked date and on save. */
export function verifierDateComplete(texte: string): ResultatDate {
  const t = texte.trim();
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { valide: false, erreur: MSG_FORMAT };
  const jour = Number(m[1]);
  const mois = Number(m[2]);
  const annee = Number(m[3]);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MSG_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, erreur: MSG_ANNEE };
  if (jour < 1 || jour > joursDansMois(annee, mois)) return { valide: false, erreur: msgDateInexistante(t) };
  return { valide: true, iso: `${m[3]}-${m[2]}-${m[1]}` };
}

/** Loss of focus: an empty field reports only when it is required. */
export function verifierDateSortie(texte: string, obligatoire: boolean): ResultatDate {
  if (!texte.trim()) return obligatoire ? { valide: false, erreur: MSG_DATE_OBLIGATOIRE } : { valide: true };
  return verifierDateComplete(texte);
}

/** Current instant as stored everywhere: ISO 8601 in UTC with milliseconds. */
export function instantIso(maintenant: Date = new Date()): string {
  return maintenant.toISOString();
}
