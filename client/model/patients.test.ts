import { describe, expect, it } from 'vitest';
import { doublonsProbables, lierPatient, motsDuNom, patientDe } from './patients';
import type { Fiche } from './types';

const patient = (id: string, nom_complet: string, telephone = '', date_naissance = ''): Fiche => ({
  id,
  nom_complet,
  telephone,
  date_naissance,
});

const FICHIER: Fiche[] = [
  patient('p1', 'Nadia Mabiala', '+242 06 100 00 01', '12/03/1990'),
  patient('p2', 'Gildas Moukoko', '05 100 00 02'),
  patient('p3', 'Élodie Ngoma-Bouanga', '', '01/01/1980'),
  patient('p4', 'Prisca Samba', '06 100 00 03', ''),
];

describe('doublonsProbables', () => {
  it.each([
    ['same phone typed nationally', patient('', 'Autre Nom', '06 100 00 01'), ['p1']],
    ['same phone with calling code', patient('', 'Autre Nom', '00242 05 100 00 02'), ['p2']],
    ['name words in another order', patient('', 'MABIALA nadia'), ['p1']],
    ['accents and hyphen ignored', patient('', 'ngoma bouanga elodie'), ['p3']],
    ['birth year one apart', patient('', 'Nadia Mabiala', '', '30/12/1991'), ['p1']],
    ['birth year only on one side', patient('', 'Prisca Samba', '', '01/01/1950'), ['p4']],
    ['phone matches even when years differ', patient('', 'Nadia Mabiala', '061000001', '01/01/1970'), ['p1']],
  ])('match: %s', (_cas, nouveau, ids) => {
    expect(doublonsProbables(nouveau, FICHIER, 'CG').map((p) => p.id)).toEqual(ids);
  });

  it.each([
    ['birth years two apart', patient('', 'Nadia Mabiala', '', '01/01/1992')],
    ['one name word more', patient('', 'Nadia Mabiala Loubaki')],
    ['part of the name only', patient('', 'Nadia')],
    ['another number', patient('', 'Jean Bakala', '06 100 00 09')],
    ['a number of the wrong length', patient('', 'Jean Bakala', '06 100')],
    ['no name, no number', patient('', '')],
    ['the record itself', patient('p1', 'Nadia Mabiala', '+242 06 100 00 01')],
  ])('no match: %s', (_cas, nouveau) => {
    expect(doublonsProbables(nouveau, FICHIER, 'CG')).toEqual([]);
  });

  it('lists at most five', () => {
    const nombreux = Array.from({ length: 8 }, (_, i) => patient(`n${i}`, 'Awa Diop'));
    expect(doublonsProbables(patient('', 'Diop Awa'), nombreux, 'SN')).toHaveLength(5);
  });
});

describe('patient links', () => {
  const patients = [...FICHIER, patient('p5', 'Prisca Samba')];

  it('motsDuNom folds accents, case, spaces and order', () => {
    expect(motsDuNom('  Élodie  NGOMA-bouanga ')).toBe(motsDuNom('Bouanga Ngoma Elodie'));
  });

  it.each<[string, Fiche, string]>([
    ['a link wins over the name', { patient_id: 'p2', patient_nom: 'Nadia Mabiala' }, 'p2'],
    ['an old record by its unique exact name', { patient_nom: 'Nadia Mabiala' }, 'p1'],
    ['an old record whose name two patients bear', { patient_nom: 'Prisca Samba' }, ''],
    ['an old record whose name differs in case', { patient_nom: 'nadia mabiala' }, ''],
  ])('patientDe: %s', (_cas, fiche, attendu) => {
    expect(patientDe(fiche, patients)).toBe(attendu);
  });

  it.each<[string, Fiche, unknown]>([
    ['a name chosen from the list', { patient_nom: 'Gildas Moukoko' }, 'p2'],
    ['a free name', { patient_nom: 'Inconnu Total' }, ''],
    ['a name changed to another patient', { patient_id: 'p1', patient_nom: 'Gildas Moukoko' }, 'p2'],
    ['a kept link on a shared name', { patient_id: 'p5', patient_nom: 'Prisca Samba' }, 'p5'],
  ])('lierPatient: %s', (_cas, valeurs, attendu) => {
    expect(lierPatient(valeurs, patients).patient_id).toBe(attendu);
  });
});
