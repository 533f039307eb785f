import { openDB } from 'idb';
import { beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../model/types';
import { definirHorloge } from '../platform/horloge';
import { NOM_BASE } from './base';
import { baseVierge, horlogeSequence, lireBrut } from './baseDeTest';
import { supposeeNouvelle } from './ecritureFiche';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { fusionnerTombstones, lireTombstones } from './restauration';
import { ajouterDansTransaction, ajouterJournal, GENESE, lireJournal, verifierChaine } from './journal';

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

// A new record's save chains its journal entry to the tail its page appended last when that is
// still the tail; whatever was appended or marked since, here or through another connection
// (another page), must be chained to or cleared instead.
describe('enregistrement : chaînage du journal après ce qui a été ajouté entre deux enregistrements', () => {
  const autrePage = async (action: string) => {
    const db = await openDB(NOM_BASE);
    const tx = db.transaction('journal', 'readwrite');
    await ajouterDansTransaction(tx.objectStore('journal'), 'autre', action, 'x', '');
    await tx.done;
    db.close();
  };

  it.each<[string, () => Promise<unknown>, string[]]>([
    ['rien entre les deux', async () => {}, ['CREATION', 'CREATION']],
    [
      'une entrée de la même page',
      () => ajouterJournal('u', 'CONNEXION', 'u', ''),
      ['CREATION', 'CONNEXION', 'CREATION'],
    ],
    ['une entrée d’une autre page', () => autrePage('EXPORT'), ['CREATION', 'EXPORT', 'CREATION']],
    [
      'deux entrées d’une autre page',
      async () => {
        await autrePage('EXPORT');
        await autrePage('IMPORT');
      },
      ['CREATION', 'EXPORT', 'IMPORT', 'CREATION'],
    ],
    [
      'une suppression de la fiche enregistrée ensuite',
      () => supprimerFiches(P, ['b'], 'u'),
      ['CREATION', 'SUPPRESSION_GROUPEE', 'CREATION'],
    ],
    [
      'une marque de suppression reçue pour la fiche enregistrée ensuite',
      () => fusionnerTombstones([{ table: P, id: 'b', deleted_at: T0, deleted_by: 'x' }]),
      ['CREATION', 'CREATION'],
    ],
  ])('%s', async (_cas, entreDeux, actions) => {
    // One instant for all: only the append counter orders the entries.
    definirHorloge(() => new Date(T1));
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await entreDeux();
    await enregistrerFiche(P, { id: 'b' }, 'u');
    const journal = await lireJournal();
    expect(journal.map((e) => e.action)).toEqual(actions);
    expect(journal.map((e) => e.seq)).toEqual(actions.map((_, i) => i + 1));
    expect(verifierChaine(journal)).toEqual({ intact: true, total: actions.length });
    expect(await lireTombstones()).toEqual([]);
    expect((await lireBrut(P)).map((f) => (f as Fiche).id)).toEqual(['a', 'b']);
  });

  it('la base effacée puis recréée : la chaîne repart de la genèse', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await baseVierge();
    await enregistrerFiche(P, { id: 'b' }, 'u');
    const journal = await lireJournal();
    expect(journal).toHaveLength(1);
    expect(journal[0]).toMatchObject({ hash_precedent: GENESE, seq: 1 });
  });

  it('des enregistrements simultanés de la même page forment une seule chaîne', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await Promise.all(['b', 'c', 'd', 'e'].map((id) => enregistrerFiche(P, { id }, 'u')));
    await enregistrerFiche(P, { id: 'f' }, 'u');
    const journal = await lireJournal();
    expect(journal.map((e) => e.seq)).toEqual([1, 2, 3, 4, 5, 6]);
    expect(verifierChaine(journal)).toEqual({ intact: true, total: 6 });
  });
});
