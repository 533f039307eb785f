import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { LARGEUR_SELECTION, largeurActions, largeursColonnes, mesureEstimee } from './largeursColonnes';

const consultations = moduleParId('module2');
const cles = consultations.colonnes.slice(0, 6);
const fiches: Fiche[] = [
  {
    numero_consult: 'CON-2026-2101',
    date_consult: '08/12/2026',
    patient_nom: 'Jean-Baptiste Mabiala Nkounkou',
    motif_consult: 'Fièvre et maux de tête depuis trois jours',
    diagnostic: 'Paludisme simple confirmé',
    statut: 'Terminée',
  },
];
const largeurs = (disponible: number, liste = fiches) =>
  largeursColonnes(consultations, cles, liste, 'FCFA', true, disponible);
const index = (cle: string) => cles.indexOf(cle);
const fixe = LARGEUR_SELECTION + largeurActions(true);

describe('largeurs des colonnes de la liste large', () => {
  it('assez de place : chaque colonne a sa largeur de contenu, la plus large colonne de texte prend le reste', () => {
    const r = largeurs(3000);
    expect(r.total).toBe(3000);
    expect(r.largeurs.filter((l) => l === null)).toHaveLength(1);
    expect(r.largeurs[index('motif_consult')]).toBeNull();
  });

  it.each([
    ['un peu court : seules les colonnes de texte cèdent, sans défilement', 1000],
    ['bien trop court : colonnes de texte au plancher, la table défile', 500],
  ])('%s', (_, disponible) => {
    const large = largeurs(3000).largeurs;
    const r = largeurs(disponible);
    for (const cle of ['numero_consult', 'date_consult', 'statut'])
      expect({ cle, l: r.largeurs[index(cle)] }).toEqual({ cle, l: large[index(cle)] });
    for (const cle of ['patient_nom', 'motif_consult', 'diagnostic']) {
      expect(r.largeurs[index(cle)]).toBeGreaterThanOrEqual(130);
      expect(r.largeurs[index(cle)]).toBeLessThan(mesureEstimee(String(fiches[0]![cle]), 14, false) + 24);
    }
    const somme = fixe + r.largeurs.reduce<number>((a, l) => a + (l ?? 0), 0);
    expect(r.total).toBe(Math.max(disponible, somme));
    if (disponible === 1000) expect(somme).toBeLessThanOrEqual(1000);
    else expect(somme).toBeGreaterThan(disponible);
  });

  it('un badge de statut n’est jamais coupé : sa colonne tient la plus longue option, quelles que soient les fiches', () => {
    const statut = largeurs(500, []).largeurs[index('statut')]!;
    expect(statut).toBeGreaterThanOrEqual(mesureEstimee('Contrôle prévu', 12, true));
  });

  it('la marque EXEMPLE élargit la première colonne', () => {
    const sans = largeurs(3000).largeurs[0]!;
    const avec = largeurs(3000, [{ ...fiches[0]!, est_exemple: true }]).largeurs[0]!;
    expect(avec).toBeGreaterThan(sans);
  });
});
