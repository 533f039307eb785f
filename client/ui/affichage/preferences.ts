// Form display preferences (field height, label gap), one stored value per display class
// and a copy per account. Values are clamped on every read and write; on a phone, the
// other class's untouched defaults are rewritten to the phone defaults.
import { stockageLocal } from '../../platform/stockage';
import { estTelephoneCourant } from './classes';

export interface PreferencesFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur?: boolean;
  versionSchema?: number;
}

export const CLE_AFFICHAGE = 'korval-form-affichage';
export const CLE_AFFICHAGE_TELEPHONE = 'korval-form-affichage-android';

const DEFAUT_ORDINATEUR = { hauteurChampPx: 44, espacementLibellePx: 8 };
const DEFAUT_TELEPHONE = { hauteurChampPx: 40, espacementLibellePx: 2 };

const cleDeClasse = (telephone: boolean) => (telephone ? CLE_AFFICHAGE_TELEPHONE : CLE_AFFICHAGE);

export function preferencesParDefaut(telephone: boolean = estTelephoneCourant()): PreferencesFormulaire {
  return { ...(telephone ? DEFAUT_TELEPHONE : DEFAUT_ORDINATEUR) };
}

function borner(valeur: unknown, defaut: number, min: number, max: number): number {
  const n = typeof valeur === 'number' && Number.isFinite(valeur) && valeur !== 0 ? valeur : defaut;
  return Math.min(max, Math.max(min, Math.round(n)));
}

const bornerHauteur = (v: unknown, defaut: number) => borner(v, defaut, 40, 56);
const bornerEspacement = (v: unknown, defaut: number) => borner(v, defaut, 2, 16);

function texteStocke(cle: string, idCompte?: string): string | null {
  if (idCompte) {
    const copie = stockageLocal.lire(`${cle}-${idCompte}`);
    if (copie !== null) return copie;
  }
  return stockageLocal.lire(cle);
}

function ecrire(cle: string, valeur: PreferencesFormulaire, idCompte?: string): void {
  const texte = JSON.stringify({
    hauteurChampPx: valeur.hauteurChampPx,
    espacementLibellePx: valeur.espacementLibellePx,
    personnaliseParUtilisateur: valeur.personnaliseParUtilisateur === true,
    versionSchema: 2,
  });
  stockageLocal.ecrire(cle, texte);
  if (idCompte) stockageLocal.ecrire(`${cle}-${idCompte}`, texte);
}

export function lireAffichageFormulaire(
  idCompte?: string,
  telephone: boolean = estTelephoneCourant(),
): PreferencesFormulaire {
  const defaut = preferencesParDefaut(telephone);
  const cle = cleDeClasse(telephone);
  const texte = texteStocke(cle, idCompte);
  if (texte === null) return defaut;
  let brut: Record<string, unknown>;
  try {
    const lu: unknown = JSON.parse(texte);
    if (!lu || typeof lu !== 'object') return defaut;
    brut = lu as Record<string, unknown>;
  } catch {
    return defaut;
  }
  const hauteurChampPx = bornerHauteur(brut.hauteurChampPx, defaut.hauteurChampPx);
  const espacementLibellePx = bornerEspacement(brut.espacementLibellePx, defaut.espacementLibellePx);
  const personnalise = brut.personnaliseParUtilisateur === true;
  if (telephone && hauteurChampPx === 44 && espacementLibellePx === 8 && !personnalise) {
    const reecrit = { ...DEFAUT_TELEPHONE, personnaliseParUtilisateur: false, versionSchema: 2 };
    ecrire(cle, reecrit, idCompte);
    return reecrit;
  }
  return { hauteurChampPx, espacementLibellePx, personnaliseParUtilisateur: personnalise, versionSchema: 2 };
}

function drapeauStocke(cle: string, idCompte?: string): boolean {
  try {
    const lu = JSON.parse(texteStocke(cle, idCompte) ?? 'null') as { personnaliseParUtilisateur?: unknown } | null;
    return lu?.personnaliseParUtilisateur === true;
  } catch {
    return false;
  }
}

export function appliquerAffichageFormulaire(
  preferences: PreferencesFormulaire,
  idCompte?: string,
  telephone: boolean = estTelephoneCourant(),
): PreferencesFormulaire {
  const defaut = preferencesParDefaut(telephone);
  const cle = cleDeClasse(telephone);
  const valeur: PreferencesFormulaire = {
    hauteurChampPx: bornerHauteur(preferences.hauteurChampPx, defaut.hauteurChampPx),
    espacementLibellePx: bornerEspacement(preferences.espacementLibellePx, defaut.espacementLibellePx),
    personnaliseParUtilisateur: preferences.personnaliseParUtilisateur ?? drapeauStocke(cle, idCompte),
    versionSchema: 2,
  };
  const racine = document.documentElement.style;
  racine.setProperty('--korval-field-height', `${valeur.hauteurChampPx}px`);
  racine.setProperty('--korval-label-gap', `${valeur.espacementLibellePx}px`);
  ecrire(cle, valeur, idCompte);
  return valeur;
}
