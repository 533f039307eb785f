// The monthly report over a clinic whose figures are known by hand: every cell of the age
// and sex table, new and returning patients across two months, diagnoses compared loosely,
// appointments, money by mode, stock alerts and expiries, and the sliced computation.
import { describe, expect, it } from 'vitest';
import { calculerRapportParTranches } from './rapportCalcul';
import { AUJOURDHUI, CLINIQUE, DECEMBRE, NOVEMBRE } from './rapportDeTest';
import { ageEnAnnees, bandeAge, calculerRapportMensuel, jourDeDate, libelleMois, periodeDhis2 } from './rapportMensuel';
import type { Fiche } from '../model/types';

const decembre = () => calculerRapportMensuel(CLINIQUE, DECEMBRE, AUJOURDHUI);

describe('rapport mensuel de la clinique de référence', () => {
  it("donne la table exacte des consultations par tranche d'âge et sexe", () => {
    const r = decembre();
    expect(r.consultations.total).toBe(6);
    const zero = { feminin: 0, masculin: 0, sexe_non_precise: 0 };
    expect(r.consultations.table).toEqual({
      moins_1_an: { ...zero, feminin: 1 },
      '1_4_ans': { ...zero, feminin: 1 },
      '5_14_ans': { ...zero, masculin: 1 },
      '15_24_ans': { ...zero, masculin: 1 },
      '25_49_ans': zero,
      '50_ans_et_plus': { ...zero, sexe_non_precise: 1 },
      age_non_precise: { ...zero, sexe_non_precise: 1 },
    });
  });

  it('compte un patient nouveau en novembre puis revu en décembre', () => {
    expect(calculerRapportMensuel(CLINIQUE, NOVEMBRE, AUJOURDHUI).patients).toEqual({ nouveaux: 1, revus: 0 });
    expect(decembre().patients).toEqual({ nouveaux: 3, revus: 1 });
  });

  it('regroupe les diagnostics sans casse, accents ni espaces autour', () => {
    expect(decembre().diagnostics).toEqual([
      { libelle: 'Paludisme simple', nombre: 3 },
      { libelle: 'Infection ORL bénigne', nombre: 2 },
      { libelle: 'Hypertension artérielle', nombre: 1 },
    ]);
  });

  it('garde les 10 diagnostics les plus fréquents', () => {
    const consultations = Array.from({ length: 12 }, (_, i) =>
      Array.from({ length: i + 1 }, (__, k) => ({
        id: `d${i}-${k}`,
        patient_nom: 'X',
        date_consult: '01/12/2026',
        diagnostic: `Diagnostic ${String(i).padStart(2, '0')}`,
      })),
    ).flat();
    const r = calculerRapportMensuel({ ...CLINIQUE, consultations }, DECEMBRE, AUJOURDHUI);
    expect(r.diagnostics.map((d) => d.nombre)).toEqual([12, 11, 10, 9, 8, 7, 6, 5, 4, 3]);
  });

  it.each([
    ['après le mois', AUJOURDHUI, { honores: 1, manques: 3, annules: 1, aVenir: 0 }],
    ['pendant le mois', '08/12/2026', { honores: 1, manques: 2, annules: 1, aVenir: 1 }],
  ])('rendez-vous vus %s', (_, jour, attendu) => {
    expect(calculerRapportMensuel(CLINIQUE, DECEMBRE, jour).rendezVous).toEqual(attendu);
  });

  it('encaissements par mode sans facture annulée, fiche de formation ni autre mois', () => {
    // An invoice without payment records counts as one payment on its date; no mode means cash.
    expect(decembre().encaissements).toEqual({
      modes: [
        { mode: 'Espèces', montant: 50000, nombre: 2 },
        { mode: 'MTN Mobile Money', montant: 20000, nombre: 1 },
      ],
      total: 70000,
    });
  });

  it('compte chaque paiement le jour où il est reçu, un paiement partiel le mois suivant compris', () => {
    const paiement = (id: string, facture_id: string, date_paiement: string, montant: number, mode: string) => ({
      id,
      facture_id,
      date_paiement,
      montant,
      mode,
    });
    const paiements: Fiche[] = [
      paiement('p1', 'f2', '03/12/2026', 20000, 'MTN Mobile Money'),
      paiement('p2', 'f2', '04/01/2027', 10000, 'Wave'),
      paiement('p3', 'f3', '04/12/2026', 10000, 'Espèces'), // cancelled invoice
      { ...paiement('p4', 'f1', '02/12/2026', 45000, 'Espèces'), est_formation: true },
    ];
    const clinique = { ...CLINIQUE, paiements };
    const janvier = calculerRapportMensuel(clinique, { annee: 2027, mois: 1 }, '31/01/2027');
    expect(janvier.encaissements).toEqual({ modes: [{ mode: 'Wave', montant: 10000, nombre: 1 }], total: 10000 });
    // f1's only payment is a training record: it counts as its implied payment, once.
    expect(calculerRapportMensuel(clinique, DECEMBRE, AUJOURDHUI).encaissements.total).toBe(70000);
  });

  it('stock en alerte par la règle du catalogue et péremptions à 90 jours de la fin du mois', () => {
    const r = decembre();
    expect(r.dateEtatStock).toBe(AUJOURDHUI);
    expect(r.stock.alerte.map((a) => a.designation)).toEqual([
      'Amoxicilline 500 mg',
      'Artéméther-Luméfantrine',
      'Compresses stériles',
    ]);
    expect(r.stock.perimes.map((a) => a.designation)).toEqual(['Artéméther-Luméfantrine']);
    expect(r.stock.bientotPerimes.map((a) => a.designation)).toEqual(['Compresses stériles']);
  });

  it("prend l'âge et le sexe pour non précisés quand deux dossiers du même nom divergent", () => {
    const patients: Fiche[] = [
      ...CLINIQUE.patients,
      { id: 'p9', nom_complet: 'Jean Mbemba', sexe: 'Masculin', date_naissance: '01/01/1980' },
    ];
    const r = calculerRapportMensuel({ ...CLINIQUE, patients }, DECEMBRE, AUJOURDHUI);
    expect(r.consultations.table.age_non_precise.masculin).toBe(2);
  });

  it('le calcul par tranches rend la main et donne le même rapport', async () => {
    const consultations = Array.from({ length: 3000 }, (_, i) => ({
      id: `n${i}`,
      patient_nom: `Patient ${i % 700}`,
      date_consult: `${String((i % 28) + 1).padStart(2, '0')}/12/2026`,
      diagnostic: `D${i % 13}`,
    }));
    const donnees = { ...CLINIQUE, consultations };
    let cessions = 0;
    const fractions: number[] = [];
    const r = await calculerRapportParTranches(donnees, DECEMBRE, AUJOURDHUI, {
      ceder: async () => {
        cessions++;
      },
      progression: (f) => fractions.push(f),
    });
    expect(r).toEqual(calculerRapportMensuel(donnees, DECEMBRE, AUJOURDHUI));
    expect(cessions).toBeGreaterThan(5);
    expect(fractions.at(-1)).toBe(1);
    expect([...fractions].sort((a, b) => a - b)).toEqual(fractions);
  });
});

describe('âges et dates', () => {
  it.each([
    ['15/12/2025', '14/12/2026', 0],
    ['15/12/2025', '15/12/2026', 1],
    ['29/02/2024', '28/02/2025', 0],
    ['29/02/2024', '01/03/2025', 1],
    ['01/01/2030', '01/01/2026', null],
    ['31/02/2020', '01/01/2026', null],
    ['', '01/01/2026', null],
  ])('né le %s, âge au %s : %s', (naissance, jour, age) => {
    expect(ageEnAnnees(naissance, jourDeDate(jour)!)).toBe(age);
  });

  it.each([
    [0, 'moins_1_an'],
    [4, '1_4_ans'],
    [5, '5_14_ans'],
    [24, '15_24_ans'],
    [25, '25_49_ans'],
    [49, '25_49_ans'],
    [50, '50_ans_et_plus'],
    [null, 'age_non_precise'],
  ])('%s an(s) → %s', (age, bande) => {
    expect(bandeAge(age)).toBe(bande);
  });

  it('nomme le mois et la période DHIS2', () => {
    expect(libelleMois({ annee: 2027, mois: 2 })).toBe('février 2027');
    expect(periodeDhis2({ annee: 2027, mois: 2 })).toBe('202702');
  });
});
