// Packing of form fields into rows of at most four whose percentages add up to 100, from
// each field's width class. Pure: recomputed at every draw.
import type { DefinitionChamp } from '../../model/types';
import { profilLargeur, type Profil } from './profilLargeur';

export const MAX_CHAMPS_LIGNE = 4;
export const TOTAL_LIGNE = 100;
export const TOTAL_LIGNE_TOLERE = 115;
export const POIDS_LEGER = 30;
export const POURCENTAGE_MINIMUM = 10;

export interface EntreeAgencement {
  cle: string;
  profil: Profil;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

/** Whole percentages of one row, adding up to 100, none below 10. */
export function repartirPourcentages(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const total = poids.reduce((a, b) => a + b, 0);
  if (total <= 0) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => (i === 0 ? part + (100 - part * n) : part));
  }
  if (total === 100) return [...poids];
  const exactes = poids.map((w) => (w / total) * 100);
  const parts = exactes.map((e) => Math.max(POURCENTAGE_MINIMUM, Math.floor(e)));
  let somme = parts.reduce((a, b) => a + b, 0);
  if (somme < 100) {
    const ordre = poids
      .map((w, i) => ({ i, frac: exactes[i]! - Math.floor(exactes[i]!), w }))
      .sort((a, b) => b.frac - a.frac || b.w - a.w || a.i - b.i);
    for (let k = 0; somme < 100; k++, somme++) parts[ordre[k % n]!.i]! += 1;
  } else if (somme > 100) {
    const ordre = parts.map((part, i) => ({ i, part })).sort((a, b) => b.part - a.part || a.i - b.i);
    for (let pas = 0, k = 0; somme > 100 && pas < 4 * n; pas++, k++) {
      const i = ordre[k % n]!.i;
      if (parts[i]! > POURCENTAGE_MINIMUM) {
        parts[i]! -= 1;
        somme--;
      }
    }
  }
  return parts;
}

interface Ligne {
  champs: { cle: string; profil: Profil; poids: number }[];
  total: number;
}

export function agencerLignes(champs: readonly DefinitionChamp[]): Record<string, EntreeAgencement> {
  const lignes: Ligne[] = [];
  let ouverte: Ligne = { champs: [], total: 0 };
  const fermer = () => {
    if (ouverte.champs.length) lignes.push(ouverte);
    ouverte = { champs: [], total: 0 };
  };
  for (const champ of champs) {
    const { profil, poidsBase } = profilLargeur(champ);
    const entree = { cle: champ.cle, profil, poids: poidsBase };
    if (profil === 'pleine_largeur') {
      fermer();
      lignes.push({ champs: [entree], total: poidsBase });
      continue;
    }
    if (ouverte.champs.length && (ouverte.total + poidsBase > TOTAL_LIGNE || ouverte.champs.length >= MAX_CHAMPS_LIGNE))
      fermer();
    ouverte.champs.push(entree);
    ouverte.total += poidsBase;
  }
  fermer();

  for (let r = 1; r < lignes.length;) {
    const ligne = lignes[r]!;
    const precedente = lignes[r - 1]!;
    const seul = ligne.champs.length === 1 ? ligne.champs[0]! : undefined;
    if (seul && seul.poids <= POIDS_LEGER && precedente.champs[0]!.profil !== 'pleine_largeur') {
      if (precedente.champs.length < MAX_CHAMPS_LIGNE && precedente.total + seul.poids <= TOTAL_LIGNE_TOLERE) {
        precedente.champs.push(seul);
        precedente.total += seul.poids;
        lignes.splice(r, 1);
        continue;
      }
      if (precedente.champs.length >= 2) {
        const dernier = precedente.champs.pop()!;
        precedente.total -= dernier.poids;
        ligne.champs.unshift(dernier);
        ligne.total += dernier.poids;
      }
    }
    r++;
  }

  const resultat: Record<string, EntreeAgencement> = {};
  lignes.forEach((ligne, ligneIndex) => {
    const parts = repartirPourcentages(ligne.champs.map((c) => c.poids));
    ligne.champs.forEach((c, i) => {
      resultat[c.cle] = { cle: c.cle, profil: c.profil, poidsBase: c.poids, pourcentage: parts[i]!, ligneIndex };
    });
  });
  return resultat;
}
