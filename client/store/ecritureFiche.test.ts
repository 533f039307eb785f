import { beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../model/types';
import { definirHorloge } from '../platform/horloge';
import { baseVierge, horlogeSequence, lireBrut } from './baseDeTest';
import { supposeeNouvelle } from './ecritureFiche';
import { enregistrerFiche } from './fiches';
import { lireJournal } from './journal';

const P = 'patients_dossiers';
const T0 = '2026-03-09T07:05:01.042Z';
const T1 = '2026-03-10T08:00:00.000Z';

beforeEach(baseVierge);

// A save adds a record it believes new without reading it first, and reads it only when the
// id turns out taken; a save whose values carry a version reads first. Both must give the
// same record and the same journal, whatever the guess.
describe('enregistrement : même résultat que la fiche soit lue d’abord ou ajoutée d’emblée', () => {
  const stockee: Fiche = { id: 'f', op_uuid: 'op-1', nom_complet: 'Awa', telephone: '+242 06' };

  it.each<[string, Fiche | null, Fiche, Partial<Fiche>, string[]]>([
    [
      'nouvelle, sans version',
      null,
      { id: 'f', nom_complet: 'Bea' },
      { version_enregistrement: 1, cree_le: T1 },
      ['CREATION'],
    ],
    [
      'nouvelle, avec une version donnée',
      null,
      { id: 'f', nom_complet: 'Bea', version_enregistrement: 4 },
      { version_enregistrement: 1, cree_le: T1 },
      ['CREATION'],
    ],
    [
      'existante, sans version : l’ajout refusé, la fiche est lue',
      stockee,
      { id: 'f', nom_complet: 'Bea' },
      { version_enregistrement: 2, cree_le: T0, telephone: '+242 06' },
      ['CREATION', 'MODIFICATION'],
    ],
    [
      'existante, avec sa version',
      stockee,
      { id: 'f', nom_complet: 'Bea', version_enregistrement: 1 },
      { version_enregistrement: 2, cree_le: T0, telephone: '+242 06' },
      ['CREATION', 'MODIFICATION'],
    ],
    [
      'rejeu sans version : rien n’est écrit',
      stockee,
      { id: 'f', op_uuid: 'op-1', nom_complet: 'Bea' },
      { version_enregistrement: 1, nom_complet: 'Awa', modifie_le: T0 },
      ['CREATION'],
    ],
    [
      'rejeu avec version : rien n’est écrit',
      stockee,
      { id: 'f', op_uuid: 'op-1', nom_complet: 'Bea', version_enregistrement: 1 },
      { version_enregistrement: 1, nom_complet: 'Awa', modifie_le: T0 },
      ['CREATION'],
    ],
  ])('%s', async (_cas, avant, valeurs, attendu, actions) => {
    // The stored record's save reads the clock twice (record, journal entry), the next one after.
    definirHorloge(avant ? horlogeSequence(T0, T0, T1) : horlogeSequence(T1));
    if (avant) await enregistrerFiche(P, avant, 'u');
    const rendue = await enregistrerFiche(P, valeurs, 'u');
    expect(rendue).toMatchObject({ id: 'f', nom_complet: 'Bea', modifie_le: T1, ...attendu });
    expect(await lireBrut(P)).toEqual([rendue]);
    const journal = await lireJournal();
    expect(journal.map((e) => e.action)).toEqual(actions);
    expect(journal.at(-1)?.details).toBe(`version=${String(rendue.version_enregistrement)}`);
  });

  it.each<[Fiche, boolean]>([
    [{ nom_complet: 'A' }, true],
    [{ id: '', version_enregistrement: 3 }, true],
    [{ id: 'x' }, true],
    [{ id: 'x', version_enregistrement: null as never }, true],
    [{ id: 'x', version_enregistrement: 3 }, false],
    [{ id: 'x', version_enregistrement: 0 }, false],
  ])('supposeeNouvelle(%j) = %s', (valeurs, nouvelle) => {
    expect(supposeeNouvelle(valeurs)).toBe(nouvelle);
  });
});
