import { describe, expect, it } from 'vitest';
import { composerRappel, MESSAGE_RAPPEL_RDV, suivisDuJour } from './suivi';
import type { Fiche } from './types';

// Wednesday 10 June 2026, mid-morning: tomorrow is 11/06/2026.
const JOUR = new Date(2026, 5, 10, 10, 30);

const rdv = (id: string, date_rdv: string, statut: string, patient_nom = 'Awa Diop', extra: Fiche = {}): Fiche => ({
  id,
  date_rdv,
  heure_rdv: '09:00',
  statut,
  patient_nom,
  ...extra,
});
const consult = (id: string, date_consult: string, statut: string, patient_nom: string, extra: Fiche = {}): Fiche => ({
  id,
  date_consult,
  statut,
  patient_nom,
  ...extra,
});

const PATIENTS: Fiche[] = [
  { id: 'p1', nom_complet: 'Awa Diop' },
  { id: 'p2', nom_complet: 'Jean Bakala' },
];

const RDVS: Fiche[] = [
  rdv('demain-attente', '11/06/2026', 'En attente'),
  rdv('demain-confirme', '11/06/2026', 'Confirmé'),
  rdv('demain-annule', '11/06/2026', 'Annulée'),
  rdv('aujourdhui', '10/06/2026', 'En attente'),
  rdv('hier-attente', '09/06/2026', 'En attente'),
  rdv('avant-confirme', '01/05/2026', 'Confirmé'),
  rdv('hier-termine', '09/06/2026', 'Terminé'),
  rdv('hier-manque', '09/06/2026', 'Manqué'),
  rdv('date-illisible', 'bientôt', 'En attente'),
  rdv('mbemba-avant', '09/06/2026', 'Terminé', 'Paul Mbemba'),
  rdv('bakala-futur', '20/06/2026', 'Confirmé', 'Autre nom', { patient_id: 'p2' }),
];

const CONSULTATIONS: Fiche[] = [
  consult('sans-rdv', '02/06/2026', 'Contrôle prévu', 'Marie Sans Rendez-vous'),
  consult('couvert-par-lien', '05/06/2026', 'Contrôle prévu', 'Jean Bakala'),
  consult('couvert-par-nom', '05/06/2026', 'Contrôle prévu', 'Awa Diop'),
  consult('rdv-seulement-avant', '10/06/2026', 'Contrôle prévu', 'Paul Mbemba'),
  consult('terminee', '02/06/2026', 'Terminée', 'Marie Sans Rendez-vous'),
];

describe('suivisDuJour on 10/06/2026', () => {
  const s = suivisDuJour(RDVS, CONSULTATIONS, PATIENTS, JOUR);
  const ids = (l: Fiche[]) => l.map((f) => f.id);

  it('reminds tomorrow’s appointments still planned or confirmed', () => {
    expect(ids(s.demain)).toEqual(['demain-attente', 'demain-confirme']);
  });

  it('lists missed appointments, oldest first: day past, still planned or confirmed', () => {
    expect(ids(s.manques)).toEqual(['avant-confirme', 'hier-attente']);
  });

  it('lists controls with no later appointment, by patient link or exact name', () => {
    expect(ids(s.controles)).toEqual(['sans-rdv', 'rdv-seulement-avant']);
  });

  it.each([
    ['marked missed', '20/06/2026', 'Manqué'],
    ['its day past while still planned', '08/06/2026', 'En attente'],
  ])('an appointment %s does not cover a control', (_cas, date, statut) => {
    const r = suivisDuJour(
      [rdv('m', date, statut)],
      [consult('c', '01/06/2026', 'Contrôle prévu', 'Awa Diop')],
      [],
      JOUR,
    );
    expect(ids(r.controles)).toEqual(['c']);
  });

  it('a cancelled appointment does not cover a control', () => {
    const r = suivisDuJour(
      [rdv('m', '20/06/2026', 'Annulée')],
      [consult('c', '01/06/2026', 'Contrôle prévu', 'Awa Diop')],
      [],
      JOUR,
    );
    expect(ids(r.controles)).toEqual(['c']);
  });

  it('the last day of a month gives the first of the next as tomorrow', () => {
    const r = suivisDuJour([rdv('x', '01/07/2026', 'En attente')], [], [], new Date(2026, 5, 30, 23, 59));
    expect(ids(r.demain)).toEqual(['x']);
  });
});

it('composerRappel fills the markers of the owner’s text', () => {
  expect(composerRappel(MESSAGE_RAPPEL_RDV, rdv('a', '11/06/2026', 'Confirmé'), 'Cabinet Espoir')).toBe(
    'Bonjour Awa Diop, Cabinet Espoir vous rappelle votre rendez-vous du 11/06/2026 à 09:00. ' +
      "En cas d'empêchement, merci de nous prévenir par retour de message.",
  );
});
