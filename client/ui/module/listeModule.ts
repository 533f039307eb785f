// The list of the module screen as plain data: status colours, compact phone columns,
// indicators, header and cell texts. Search is in rechercheListe.ts, sorting in triListe.ts.
import { champParCle } from '../../model/catalogue';
import { estColonneMontant } from '../../model/colonnes';
import { formaterMontant, formaterNombre } from '../../model/nombres';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../../model/types';

export function titreFiche(fiche: Fiche): string {
  for (const cle of ['nom_complet', 'designation', 'numero_dossier', 'code_produit', 'id']) {
    const v = fiche[cle];
    if (v !== undefined && v !== null && String(v) !== '') return String(v);
  }
  return '';
}

export { couleurStatut, type CouleurStatut } from '../composants/couleurStatut';

export function champStatut(module: DefinitionModule): DefinitionChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

export const estExemple = (f: Fiche) => f.est_exemple === true;

/** The examples rule: indicators ignore examples unless the list holds nothing else. */
export function fichesPourIndicateurs(fiches: readonly Fiche[]): readonly Fiche[] {
  const reelles = fiches.filter((f) => !estExemple(f));
  return reelles.length === 0 ? fiches : reelles;
}

export function calculerIndicateurs(
  module: DefinitionModule,
  fiches: readonly Fiche[],
  devise: string,
): { libelle: string; valeur: string }[] {
  const base = fichesPourIndicateurs(fiches);
  return module.indicateurs.map((ind) => {
    const n = ind.formule(base);
    return { libelle: ind.libelle, valeur: ind.estMontant ? formaterMontant(n, devise) : formaterNombre(n) };
  });
}

/** "{n} éléments", " (exemples)" when only examples, " · Lecture seule" for readers. */
export function texteCompteur(fiches: readonly Fiche[], peutEcrire: boolean): string {
  return texteNombre(fiches.length, fiches.length > 0 && fiches.every(estExemple), peutEcrire);
}

/** The counter for `n` records, `exemples` when every one is an example. */
export function texteNombre(n: number, exemples: boolean, peutEcrire: boolean): string {
  let texte = `${n} ${n <= 1 ? 'élément' : 'éléments'}`;
  if (n > 0 && exemples) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}

export type Alignement = 'gauche' | 'centre' | 'droite';

export interface ColonneCompacte {
  cle: string;
  libelle: string;
  alignement: Alignement;
  montant: boolean;
}

/** Short label of a compact phone column. */
export function libelleCourtColonne(libelle: string): string {
  const base = libelle
    .replace(/\([^)]*\)/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
  const l = base.toLowerCase();
  const regles: [boolean, string][] = [
    [l.startsWith('immatriculation'), 'Véhicule'],
    [l.startsWith('numéro') || l.startsWith('numero') || l.includes('n°'), 'Réf.'],
    [l.startsWith('catégorie') || l.startsWith('categorie'), 'Cat.'],
    [l.startsWith('conducteur'), 'Conducteur'],
    [l.startsWith('statut'), 'Statut'],
    [l.startsWith('date'), 'Date'],
    [l.startsWith('montant réellement versé'), 'Versé'],
    [l.startsWith('montant attendu'), 'Attendu'],
    [l.startsWith('reste à verser') || l.includes('arriér') || l.includes('arrier'), 'Arriéré'],
    [l.startsWith('solde'), 'Solde'],
    [l.startsWith('coût total') || l.startsWith('cout total'), 'Coût'],
    [l.startsWith('montant'), 'Montant'],
    [l.startsWith('prix'), 'Prix'],
  ];
  for (const [vrai, court] of regles) if (vrai) return court;
  if (base.length <= 13) return base;
  const premier = base.split(' ')[0] ?? '';
  if (premier.length >= 4 && premier.length <= 13) return premier;
  return base.slice(0, 12);
}

export function alignementColonne(champ: DefinitionChamp | undefined): Alignement {
  if (!champ) return 'gauche';
  if (estColonneMontant(champ) || champ.type === 'entier') return 'droite';
  if (champ.type === 'statut' || champ.type === 'date') return 'centre';
  return 'gauche';
}

/** The three columns of the phone list. */
export function colonnesCompactes(module: DefinitionModule): ColonneCompacte[] {
  const colonnes = module.colonnes;
  const type = (cle: string) => champParCle(module, cle);
  const premiere = colonnes[0]!;
  const s = colonnes.find((c) => type(c)?.type === 'statut');
  const m = colonnes.slice(1).find((c) => estColonneMontant(type(c)));
  const choisies = [premiere];
  const place = s ? 2 : 3;
  for (const c of colonnes) {
    if (choisies.length >= place) break;
    if (c === premiere || c === s || c === m) continue;
    choisies.push(c);
  }
  if (m && !choisies.includes(m)) {
    if (choisies.length < place) choisies.push(m);
    else choisies[choisies.length - 1] = m;
  }
  if (s && choisies.length < 3) choisies.push(s);
  return choisies.map((cle) => {
    const champ = type(cle);
    return {
      cle,
      libelle: libelleCourtColonne(champ?.libelle ?? cle),
      alignement: alignementColonne(champ),
      montant: estColonneMontant(champ),
    };
  });
}

/** Sum of a money column for the phone total row (non-numbers ignored, two decimals). */
export function sommeColonne(fiches: readonly Fiche[], cle: string): number {
  let total = 0;
  for (const f of fiches) {
    const n = typeof f[cle] === 'number' ? (f[cle] as number) : Number(f[cle]);
    if (f[cle] !== '' && f[cle] !== null && Number.isFinite(n)) total += n;
  }
  return Math.round(total * 100) / 100;
}

export { texteCellule } from '../../model/colonnes';
