// The owner set-up draft in local storage. Each stored field replaces the initial value
// only when it has the right type; the PIN is never part of it.
import { stockageLocal } from '../../platform/stockage';

export const CLE_BROUILLON = 'korval-assistant-draft-v1';

export interface BrouillonInitialisation {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const BROUILLON_INITIAL: BrouillonInitialisation = {
  etape: 1,
  identifiant: 'proprietaire',
  nomOrganisme: '',
  paysCode: 'CG',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
};

export function fusionnerBrouillon(texte: string | null): BrouillonInitialisation {
  const resultat = { ...BROUILLON_INITIAL };
  if (!texte) return resultat;
  let lu: unknown;
  try {
    lu = JSON.parse(texte);
  } catch {
    return resultat;
  }
  if (!lu || typeof lu !== 'object') return resultat;
  const brut = lu as Record<string, unknown>;
  if (typeof brut.etape === 'number' && (brut.etape === 1 || brut.etape === 2)) resultat.etape = brut.etape;
  for (const cle of [
    'identifiant',
    'nomOrganisme',
    'paysCode',
    'villeSignature',
    'signataireNom',
    'signataireFonction',
  ] as const) {
    if (typeof brut[cle] === 'string') resultat[cle] = brut[cle];
  }
  return resultat;
}

export const lireBrouillon = () => fusionnerBrouillon(stockageLocal.lire(CLE_BROUILLON));

export function ecrireBrouillon(b: BrouillonInitialisation): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = b;
  stockageLocal.ecrire(
    CLE_BROUILLON,
    JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction }),
  );
}

export const effacerBrouillon = () => stockageLocal.supprimer(CLE_BROUILLON);
