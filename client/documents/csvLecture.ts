// The CSV text itself, both ways: quoting and formula neutralisation on the way out, and on
// the way in a reader of whole records (RFC 4180: a quoted cell may hold either separator,
// doubled quotes and line breaks) whose separator is the one of the heading line.

/** A cell a spreadsheet would run as a formula, with any apostrophes already put before it. */
const FORMULE = /^'*[=+\-@\t\r]/;
/** The same cell after the export added its apostrophe. */
const FORMULE_NEUTRALISEE = /^'+[=+\-@\t\r]/;

/**
 * "'" before a cell starting with "=", "+", "-", "@", a tab or a carriage return, so that a
 * spreadsheet shows it as text instead of running it. A cell that already starts with
 * apostrophes before such a character gets one more, so that the import gives it back whole.
 */
export function neutraliserFormule(texte: string): string {
  return FORMULE.test(texte) ? `'${texte}` : texte;
}

/** The exact value of a cell the export neutralised; any other cell as it is. */
export function retirerNeutralisation(cellule: string): string {
  return FORMULE_NEUTRALISEE.test(cellule) ? cellule.slice(1) : cellule;
}

/** Quoted when it holds a separator, a quote, a line break or spaces the import would trim. */
export function citerChampCsv(valeur: unknown): string {
  const t = neutraliserFormule(valeur === undefined || valeur === null ? '' : String(valeur));
  return /[;,"\r\n]/.test(t) || t !== t.trim() ? `"${t.replace(/"/g, '""')}"` : t;
}

export type Separateur = ';' | ',';

export interface EnregistrementCsv {
  cellules: string[];
  /** The line of the file the record starts on, 1 for the heading. */
  ligne: number;
  /** The separator that was not chosen appears outside quotes. */
  autreSeparateur: boolean;
}

export type LectureCsv =
  { ok: true; separateur: Separateur; enregistrements: EnregistrementCsv[] } | { ok: false; ligne: number };

const ESPACE = /\s/;

/**
 * The records of a CSV text. The separator is ";" when the heading line holds one outside
 * quotes, "," otherwise. Spaces around an unquoted part of a cell are dropped, quoted text is
 * kept exactly; blank lines are skipped. A quote left open at the end of the text is refused
 * with the line it was opened on, rather than swallowing the rest of the file into one cell.
 */
export function lireTexteCsv(texte: string): LectureCsv {
  const separateur = separateurEnTete(texte);
  const autre = separateur === ';' ? ',' : ';';
  const enregistrements: EnregistrementCsv[] = [];
  let cellules: string[] = [];
  let courant = '';
  // Positions in `courant` where quoted text starts and ends: trimming stops there.
  let debutCite = -1;
  let finCite = -1;
  let dedans = false;
  let ouverteLigne = 0;
  let ligne = 1;
  let debutEnregistrement = 1;
  let autreVu = false;

  const finirCellule = () => {
    let debut = 0;
    let fin = courant.length;
    const limiteDebut = debutCite < 0 ? fin : debutCite;
    while (debut < limiteDebut && ESPACE.test(courant.charAt(debut))) debut++;
    const limiteFin = Math.max(debut, finCite);
    while (fin > limiteFin && ESPACE.test(courant.charAt(fin - 1))) fin--;
    cellules.push(courant.slice(debut, fin));
    courant = '';
    debutCite = -1;
    finCite = -1;
  };
  const finirEnregistrement = () => {
    const vide = cellules.length === 0 && courant.trim() === '' && debutCite < 0;
    if (!vide) {
      finirCellule();
      enregistrements.push({ cellules, ligne: debutEnregistrement, autreSeparateur: autreVu });
    }
    cellules = [];
    courant = '';
    debutCite = -1;
    finCite = -1;
    autreVu = false;
  };

  for (let i = 0; i < texte.length; i++) {
    const c = texte.charAt(i);
    if (dedans) {
      if (c === '"') {
        if (texte[i + 1] === '"') {
          courant += '"';
          i++;
        } else {
          dedans = false;
          finCite = courant.length;
        }
      } else {
        if (c === '\n' || (c === '\r' && texte[i + 1] !== '\n')) ligne++;
        courant += c;
      }
    } else if (c === '"') {
      dedans = true;
      ouverteLigne = ligne;
      if (debutCite < 0) debutCite = courant.length;
    } else if (c === separateur) finirCellule();
    else if (c === '\r' || c === '\n') {
      if (c === '\r' && texte[i + 1] === '\n') i++;
      finirEnregistrement();
      ligne++;
      debutEnregistrement = ligne;
    } else {
      if (c === autre) autreVu = true;
      courant += c;
    }
  }
  if (dedans) return { ok: false, ligne: ouverteLigne };
  finirEnregistrement();
  return { ok: true, separateur, enregistrements };
}

/** ";" when the first record holds one outside quotes, "," otherwise. */
function separateurEnTete(texte: string): Separateur {
  let dedans = false;
  for (const c of texte) {
    if (c === '"') dedans = !dedans;
    else if (!dedans && (c === '\n' || c === '\r')) break;
    else if (!dedans && c === ';') return ';';
  }
  return ',';
}

/** The cells of one line, with the reader's rules (kept for callers that split lines themselves). */
export function decouperLigneCsv(ligne: string, separateur: string): string[] {
  const champs: string[] = [];
  let courant = '';
  let dedans = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne.charAt(i);
    if (dedans) {
      if (c === '"') {
        if (ligne[i + 1] === '"') {
          courant += '"';
          i++;
        } else dedans = false;
      } else courant += c;
    } else if (c === '"') dedans = true;
    else if (c === separateur) {
      champs.push(courant.trim());
      courant = '';
    } else courant += c;
  }
  champs.push(courant.trim());
  return champs;
}
