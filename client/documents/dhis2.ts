// The DHIS2 export of the monthly report: our mapping file (which DHIS2 data set, which
// organisation unit, and for each indicator the data element and category option combo that
// receive it) and the data value set built from a report with it. A mapping is taken whole or
// not at all: any unknown indicator or malformed id refuses it with every fault listed.
import { estIndicateurConnu, valeurIndicateur, valeursIndicateurs } from './indicateursRapport';
import { periodeDhis2, type RapportMensuel } from './rapportMensuel';
import { estObjet } from '../model/valeurs';

export const FORMAT_CORRESPONDANCE = 'korval-dhis2-correspondance';
export const VERSION_CORRESPONDANCE = 1;

export interface CibleDhis2 {
  dataElement: string;
  categoryOptionCombo: string;
}

export interface CorrespondanceDhis2 {
  format: typeof FORMAT_CORRESPONDANCE;
  version: typeof VERSION_CORRESPONDANCE;
  dataSet: string;
  orgUnit: string;
  /** Indicator key → where DHIS2 files its value. */
  indicateurs: Record<string, CibleDhis2>;
}

export interface JeuValeursDhis2 {
  dataSet: string;
  period: string;
  orgUnit: string;
  dataValues: { dataElement: string; categoryOptionCombo: string; value: string }[];
}

/** DHIS2's UID: 11 letters or digits, the first a letter. */
export const estUidDhis2 = (v: unknown): v is string => typeof v === 'string' && /^[A-Za-z][A-Za-z0-9]{10}$/.test(v);

export type ResultatCorrespondance =
  { ok: true; correspondance: CorrespondanceDhis2 } | { ok: false; erreurs: string[] };

const MAX_ERREURS = 8;
const REGLE_UID = '11 lettres ou chiffres, le premier une lettre';
const cite = (v: unknown) => (typeof v === 'string' ? `« ${v} »` : 'absent');

/** Checks a mapping already parsed from JSON (a file or what the settings card stored). */
export function verifierCorrespondance(valeur: unknown): ResultatCorrespondance {
  if (!estObjet(valeur))
    return { ok: false, erreurs: ['Le fichier de correspondance DHIS2 doit contenir un objet JSON.'] };
  const erreurs: string[] = [];
  if (valeur.format !== FORMAT_CORRESPONDANCE || valeur.version !== VERSION_CORRESPONDANCE)
    erreurs.push(
      `Ce fichier n'est pas une correspondance DHIS2 de KORVAL (attendu : "format": "${FORMAT_CORRESPONDANCE}", "version": ${VERSION_CORRESPONDANCE}).`,
    );
  if (!estUidDhis2(valeur.dataSet))
    erreurs.push(`Identifiant du jeu de données (dataSet) invalide : ${cite(valeur.dataSet)} (${REGLE_UID}).`);
  if (!estUidDhis2(valeur.orgUnit))
    erreurs.push(`Identifiant de l'unité d'organisation (orgUnit) invalide : ${cite(valeur.orgUnit)} (${REGLE_UID}).`);
  const indicateurs: Record<string, CibleDhis2> = {};
  if (!estObjet(valeur.indicateurs)) erreurs.push('La liste « indicateurs » manque ou n’est pas un objet JSON.');
  else {
    const cibles = new Map<string, string>();
    for (const [cle, cible] of Object.entries(valeur.indicateurs)) {
      if (!estIndicateurConnu(cle)) {
        erreurs.push(`Indicateur inconnu : « ${cle} ».`);
        continue;
      }
      const de = estObjet(cible) ? cible.dataElement : undefined;
      const coc = estObjet(cible) ? cible.categoryOptionCombo : undefined;
      if (!estUidDhis2(de))
        erreurs.push(`Indicateur « ${cle} » : élément de données invalide ${cite(de)} (${REGLE_UID}).`);
      if (!estUidDhis2(coc))
        erreurs.push(`Indicateur « ${cle} » : combinaison de catégories invalide ${cite(coc)} (${REGLE_UID}).`);
      if (!estUidDhis2(de) || !estUidDhis2(coc)) continue;
      // Two figures sent to the same cell: DHIS2 would keep only the last one.
      const deja = cibles.get(`${de}.${coc}`);
      if (deja) erreurs.push(`Les indicateurs « ${deja} » et « ${cle} » visent la même case DHIS2 (${de}.${coc}).`);
      cibles.set(`${de}.${coc}`, cle);
      indicateurs[cle] = { dataElement: de, categoryOptionCombo: coc };
    }
  }
  if (erreurs.length) {
    const reste = erreurs.length - MAX_ERREURS;
    return {
      ok: false,
      erreurs: reste > 0 ? [...erreurs.slice(0, MAX_ERREURS), `… et ${reste} autre(s) erreur(s).`] : erreurs,
    };
  }
  return {
    ok: true,
    correspondance: {
      format: FORMAT_CORRESPONDANCE,
      version: VERSION_CORRESPONDANCE,
      dataSet: valeur.dataSet as string,
      orgUnit: valeur.orgUnit as string,
      indicateurs,
    },
  };
}

/** A mapping file's text: unreadable JSON is refused like a bad mapping. */
export function lireCorrespondance(texte: string): ResultatCorrespondance {
  let valeur: unknown;
  try {
    valeur = JSON.parse(texte.replace(/^\uFEFF/, ''));
  } catch {
    return {
      ok: false,
      erreurs: ["Ce fichier n'est pas un JSON lisible : aucune correspondance DHIS2 n'a été importée."],
    };
  }
  return verifierCorrespondance(valeur);
}

/**
 * The data value set of a month: one value per mapped indicator, as text (DHIS2's form).
 * `nonRelies` lists the report's indicators that the mapping leaves out.
 */
export function construireJeuValeurs(
  rapport: RapportMensuel,
  correspondance: CorrespondanceDhis2,
): { jeu: JeuValeursDhis2; nonRelies: string[] } {
  const valeurs = valeursIndicateurs(rapport);
  const dataValues: JeuValeursDhis2['dataValues'] = [];
  for (const [cle, cible] of Object.entries(correspondance.indicateurs)) {
    const v = valeurIndicateur(rapport, valeurs, cle);
    if (v === undefined) continue;
    dataValues.push({
      dataElement: cible.dataElement,
      categoryOptionCombo: cible.categoryOptionCombo,
      value: String(Math.round(v)),
    });
  }
  return {
    jeu: {
      dataSet: correspondance.dataSet,
      period: periodeDhis2(rapport.periode),
      orgUnit: correspondance.orgUnit,
      dataValues,
    },
    nonRelies: Object.keys(valeurs).filter((cle) => !(cle in correspondance.indicateurs)),
  };
}

export const nomFichierDhis2 = (r: RapportMensuel) => `dhis2-${periodeDhis2(r.periode)}.json`;
