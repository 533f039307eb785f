import { beforeEach, describe, expect, it } from 'vitest';
import { MODULES } from '../model/catalogue';
import { definirUuid } from '../platform/crypto';
import { definirHorloge } from '../platform/horloge';
import { indexDuModule, ouvrirBase } from './base';
import { baseVierge, horlogeSequence } from './baseDeTest';
import { lireFiches } from './copiesTables';
import { JOUR_DEMARRAGE, chargerExemples, effacerExemples } from './exemples';
import { enregistrerFiche, lireFiche, supprimerFiches } from './fiches';
import { appliquerTombstones, fusionnerTombstones, lireTombstones, restaurerTables } from './restauration';
import { ajouterJournal, lireJournal, verifierJournal } from './journal';
import { lireStructure } from './parametres';
import { CLE_INDEX_TOMBSTONES, CLE_TOMBSTONES, CLE_VERSION_TOMBSTONES, indexTombstones } from './tombstones';

const P = 'patients_dossiers';
const resumeJournal = async () => (await lireJournal()).map((e) => `${e.action} ${e.cible} ${e.details}`);

beforeEach(baseVierge);

describe('schéma', () => {
  it.each([
    ['patients_dossiers', 'numero_dossier, nom_complet, telephone, groupe_sanguin'],
    ['consultations_medicales', 'numero_consult, date_consult, patient_nom, motif_consult'],
    ['rendez_vous_cabinet', 'reference_rdv, date_rdv, heure_rdv, patient_nom'],
    ['stock_pharmacie', 'code_produit, designation, quantite_stock, prix_unitaire'],
    ['facturation_medicale', 'numero_recu, date_facture, patient_nom, montant_total'],
  ])('%s : index construits depuis le catalogue', async (table, colonnes) => {
    const module = MODULES.find((m) => m.table === table)!;
    const attendus = ['cree_le', 'est_exemple', 'est_formation', ...colonnes.split(', ')];
    expect(indexDuModule(module)).toEqual(attendus);
    const db = await ouvrirBase();
    const magasin = db.transaction(table).store;
    expect(magasin.keyPath).toBe('id');
    expect([...magasin.indexNames].sort()).toEqual([...attendus].sort());
  });

  it('tables techniques et leurs index', async () => {
    const db = await ouvrirBase();
    expect(db.name).toBe('korval_com_korval_santelia');
    expect(db.version).toBe(2);
    const index = (t: string) => [...db.transaction(t).store.indexNames];
    expect(index('comptes').sort()).toEqual(['actif', 'identifiant', 'role']);
    expect(index('journal')).toEqual(expect.arrayContaining(['horodatage', 'action', 'cible']));
    expect(index('formation').sort()).toEqual(['apprenant_id', 'etat', 'module_id']);
    expect(index('parametres')).toEqual([]);
    expect(index('meta')).toEqual([]);
  });
});

describe('enregistrerFiche', () => {
  it('création puis modification : version, instants, journal', async () => {
    definirHorloge(horlogeSequence('2026-03-09T07:05:01.042Z', '2026-03-09T07:05:01.042Z', '2026-03-10T08:00:00.000Z'));
    const a = await enregistrerFiche(P, { nom_complet: 'Awa', version_enregistrement: 99, cree_le: 'x' }, 'docteur');
    expect(a.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(a).toMatchObject({
      version_enregistrement: 1,
      cree_le: '2026-03-09T07:05:01.042Z',
      est_exemple: false,
      est_formation: false,
    });
    const b = await enregistrerFiche(P, { id: a.id, telephone: '+242' }, 'docteur');
    expect(b).toMatchObject({ nom_complet: 'Awa', telephone: '+242', version_enregistrement: 2, cree_le: a.cree_le });
    expect(b.modifie_le).toBe('2026-03-10T08:00:00.000Z');
    expect(b.op_uuid).not.toBe(a.op_uuid);
    expect(await resumeJournal()).toEqual([`CREATION ${P}:${a.id} version=1`, `MODIFICATION ${P}:${a.id} version=2`]);
    expect((await lireJournal()).map((e) => e.utilisateur)).toEqual(['docteur', 'docteur']);
  });

  it('un rejeu (même op_uuid) ne change rien et n’écrit rien au journal', async () => {
    const premier = await enregistrerFiche(P, { id: 'r1', op_uuid: 'op-1', nom_complet: 'A' }, 'u');
    const rejeu = await enregistrerFiche(P, { id: 'r1', op_uuid: 'op-1', nom_complet: 'B' }, 'u');
    expect(rejeu).toEqual(premier);
    expect((await lireFiche(P, 'r1'))?.nom_complet).toBe('A');
    expect(await resumeJournal()).toEqual([`CREATION ${P}:r1 version=1`]);
  });

  it.each([
    ['hors formation', false, [], 2],
    ['en formation', true, [{ table: P, id: 'x' }], 1],
  ])('ré-enregistrer une fiche supprimée %s', async (_cas, formation, tombstonesRestants, entrees) => {
    await supprimerFiches(P, ['x'], 'u');
    const f = await enregistrerFiche(P, { id: 'x', nom_complet: 'Revenu' }, 'u', formation);
    expect(f.est_formation).toBe(formation);
    expect((await lireTombstones()).map(({ table, id }) => ({ table, id }))).toEqual(tombstonesRestants);
    expect((await lireJournal()).length).toBe(entrees);
  });

  // A save reads the marker list only when the index beside it names the record; a list
  // written before the index existed gets its index at the first save.
  it.each([
    ['marqueur reçu, index à jour', 'recu', true, ['autre']],
    ['marqueur d’un autre enregistrement', 'autre', true, ['recu']],
    ['liste sans index (base plus ancienne)', 'recu', false, ['autre']],
    ['liste sans index, autre enregistrement', 'autre', false, ['recu']],
    ['id qui contient un saut de ligne', 'recu\n["patients_dossiers","autre"]', true, ['recu', 'autre']],
  ])('marqueurs et index : %s', async (_cas, idEnregistre, avecIndex, restants) => {
    await fusionnerTombstones([
      { table: P, id: 'recu', deleted_at: 'x', deleted_by: 'y' },
      { table: P, id: 'autre', deleted_at: 'x', deleted_by: 'y' },
    ]);
    const db = await ouvrirBase();
    if (!avecIndex) {
      await db.delete('meta', CLE_INDEX_TOMBSTONES);
      await db.delete('meta', CLE_VERSION_TOMBSTONES);
    }
    await enregistrerFiche(P, { id: idEnregistre, nom_complet: 'Revenu' }, 'u');
    expect((await lireTombstones()).map((t) => t.id)).toEqual(restants);
    const index = (await db.get('meta', CLE_INDEX_TOMBSTONES)) as { valeur: string } | undefined;
    expect(index?.valeur).toBe(indexTombstones(await lireTombstones()));
  });

  it('un marqueur arrivé après un enregistrement est vu par le suivant', async () => {
    await enregistrerFiche(P, { id: 'a', nom_complet: 'A' }, 'u'); // the index is now known
    await fusionnerTombstones([{ table: P, id: 'b', deleted_at: 'x', deleted_by: 'y' }]);
    await enregistrerFiche(P, { id: 'b', nom_complet: 'B' }, 'u');
    expect(await lireTombstones()).toEqual([]);
  });

  it('est_exemple : donné, sinon hérité de la fiche stockée', async () => {
    await chargerExemples('u');
    const herite = await enregistrerFiche(P, { id: 'ex-module1-1', statut: 'Archivé' }, 'u');
    expect(herite.est_exemple).toBe(true);
    const reel = await enregistrerFiche(P, { id: 'ex-module1-1', est_exemple: false }, 'u');
    expect(reel).toMatchObject({ est_exemple: false, version_enregistrement: 3, statut: 'Archivé' });
  });

  it('refuse une table qui n’est pas un module', async () => {
    await expect(enregistrerFiche('comptes', { id: 'a' }, 'u')).rejects.toThrow('Table inconnue');
    await expect(lireFiches('journal')).rejects.toThrow();
  });
});

describe('supprimerFiches', () => {
  it('ids absents compris : une tombstone par id et nb = nombre donné', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    definirHorloge(() => new Date('2026-05-01T10:00:00.000Z'));
    expect(await supprimerFiches(P, ['a', 'b'], 'gest')).toBe(2);
    expect(await lireFiches(P)).toEqual([]);
    expect(await lireTombstones()).toEqual([
      { table: P, id: 'a', deleted_at: '2026-05-01T10:00:00.000Z', deleted_by: 'gest' },
      { table: P, id: 'b', deleted_at: '2026-05-01T10:00:00.000Z', deleted_by: 'gest' },
    ]);
    expect((await resumeJournal()).at(-1)).toBe(`SUPPRESSION_GROUPEE ${P} nb=2`);
  });

  it('une liste vide ne fait rien', async () => {
    expect(await supprimerFiches(P, [], 'u')).toBe(0);
    expect(await lireJournal()).toEqual([]);
  });

  it('supprimer une fiche déjà marquée met à jour sa tombstone sur place', async () => {
    definirHorloge(horlogeSequence('2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', '2026-02-02T00:00:00.000Z'));
    await supprimerFiches(P, ['a', 'b'], 'u1');
    await supprimerFiches(P, ['a'], 'u2');
    expect(await lireTombstones()).toEqual([
      { table: P, id: 'a', deleted_at: '2026-02-02T00:00:00.000Z', deleted_by: 'u2' },
      { table: P, id: 'b', deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'u1' },
    ]);
  });

  it('la 2001e tombstone distincte fait tomber la plus ancienne', async () => {
    const liste = Array.from({ length: 2000 }, (_, i) => ({ table: P, id: `t${i}`, deleted_at: 'x', deleted_by: 'y' }));
    expect((await fusionnerTombstones(liste)).length).toBe(2000);
    await supprimerFiches(P, ['nouvelle'], 'u');
    const stockees = await lireTombstones();
    expect(stockees.length).toBe(2000);
    expect(stockees[0]!.id).toBe('t1');
    expect(stockees.at(-1)!.id).toBe('nouvelle');
  });
});

describe('annulation : l’échec de l’écriture au journal annule tout', () => {
  // Makes the journal's add() fail: the next entry gets the id of an entry already there.
  async function faireEchouerProchaineEntree() {
    const existante = await ajouterJournal('u', 'TEST', 'c', 'd');
    definirUuid(() => existante.id);
  }

  it('enregistrement : ni la fiche, ni la tombstone, ni l’entrée ne restent', async () => {
    await enregistrerFiche(P, { id: 'f', op_uuid: 'op-a', nom_complet: 'Avant' }, 'u');
    await supprimerFiches(P, ['f'], 'u');
    await enregistrerFiche(P, { id: 'f', op_uuid: 'op-b', nom_complet: 'Avant' }, 'u'); // re-created, tombstone gone
    await supprimerFiches(P, ['autre'], 'u');
    await faireEchouerProchaineEntree();
    const journalAvant = await lireJournal();
    const tombstonesAvant = await lireTombstones();

    await expect(enregistrerFiche(P, { id: 'f', op_uuid: 'op-c', nom_complet: 'Après' }, 'u')).rejects.toThrow();
    await expect(enregistrerFiche(P, { id: 'autre', op_uuid: 'op-d', nom_complet: 'Neuf' }, 'u')).rejects.toThrow();

    expect(await lireFiche(P, 'f')).toMatchObject({ nom_complet: 'Avant', op_uuid: 'op-b', version_enregistrement: 1 });
    expect(await lireFiche(P, 'autre')).toBeUndefined();
    expect(await lireTombstones()).toEqual(tombstonesAvant);
    expect(tombstonesAvant.map((t) => t.id)).toEqual(['autre']);
    expect(await lireJournal()).toEqual(journalAvant);
  });

  it('suppression : la fiche reste, pas de tombstone', async () => {
    await enregistrerFiche(P, { id: 'g', op_uuid: 'op-g' }, 'u');
    await faireEchouerProchaineEntree();
    const journalAvant = await lireJournal();
    await expect(supprimerFiches(P, ['g'], 'u')).rejects.toThrow();
    expect(await lireFiche(P, 'g')).toBeDefined();
    expect(await lireTombstones()).toEqual([]);
    expect(await lireJournal()).toEqual(journalAvant);
    expect((await verifierJournal()).intact).toBe(true);
  });
});

describe('tombstones reçues', () => {
  const T = '2026-05-01T10:00:00.000Z';
  const recue = (table: unknown, id: unknown, deleted_at: unknown = T) => ({ table, id, deleted_at, deleted_by: 'v' });

  it('seules les marques vérifiables suppriment et entrent dans la liste', async () => {
    definirHorloge(() => new Date(T));
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await enregistrerFiche(P, { id: '7' }, 'u');
    const recues = [
      recue('inconnue', 'a'),
      recue(P, ''),
      recue(P, 7),
      recue(P, 'a', '2026-05-02T10:00:00.001Z'), // more than a day ahead
      recue(P, 'a', 'hier'),
      recue(P, 'a', '2026-05-02T09:00:00.000Z'), // within a day ahead: a drifting clock
    ];
    expect(await appliquerTombstones(recues, 'sync')).toBe(1);
    expect(await lireFiche(P, '7')).toBeDefined();
    expect(await lireTombstones()).toEqual([
      { table: P, id: 'a', deleted_at: '2026-05-02T09:00:00.000Z', deleted_by: 'v' },
    ]);
  });

  it('supprime les fiches nommées quelle que soit leur version, compte et journalise', async () => {
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await enregistrerFiche(P, { id: 'a' }, 'u');
    await enregistrerFiche('stock_pharmacie', { id: 's' }, 'u');
    const n = await appliquerTombstones([recue(P, 'a'), recue('stock_pharmacie', 's'), recue(P, 'absente')], 'sync');
    expect(n).toBe(2);
    expect((await lireTombstones()).length).toBe(3);
    expect((await resumeJournal()).at(-1)).toBe('SYNC_TOMBSTONES sync_locale nb=2');
  });

  // The list keeps the most recent deletions: 2 000 markers received in a package, unreadable
  // or older than this device's own deletions, leave those in place.
  it.each([
    ['illisibles', (i: number) => recue('inconnue', `j${i}`)],
    ['ids non textes', (i: number) => recue(P, i)],
    ['datées loin dans le futur', (i: number) => recue(P, `j${i}`, '2099-01-01T00:00:00.000Z')],
    ['plus anciennes', (i: number) => recue(P, `j${i}`, '2026-01-01T00:00:00.000Z')],
  ])('2 000 marques reçues %s ne chassent pas les suppressions de l’appareil', async (_cas, fabriquer) => {
    definirHorloge(() => new Date(T));
    await supprimerFiches(P, ['r1', 'r2', 'r3'], 'u');
    await appliquerTombstones(
      Array.from({ length: 2000 }, (_, i) => fabriquer(i)),
      'sync',
    );
    const ids = (await lireTombstones()).map((t) => t.id);
    expect(ids.length).toBeLessThanOrEqual(2000);
    expect(ids.filter((id) => /^r\d$/.test(id))).toEqual(['r1', 'r2', 'r3']);
  });

  it('une valeur stockée qui n’est pas une liste se lit vide', async () => {
    const db = await ouvrirBase();
    await db.put('meta', { cle: CLE_TOMBSTONES, valeur: 'abîmé' });
    expect(await lireTombstones()).toEqual([]);
    expect(await appliquerTombstones([], 'u')).toBe(0);
  });
});

describe('exemples', () => {
  it('charger deux fois crée 15 puis 0 ; effacer après une modification en supprime 14', async () => {
    // A clock on another day than the start: the examples keep the day the page started.
    definirHorloge(() => new Date('2031-06-15T09:00:00.000Z'));
    expect(await chargerExemples('u')).toBe(15);
    expect(await chargerExemples('u')).toBe(0);
    const ex = await lireFiche(P, 'ex-module1-1');
    expect(ex).toMatchObject({
      op_uuid: 'op-ex-module1-1',
      version_enregistrement: 1,
      cree_le: '2031-06-15T09:00:00.000Z',
      modifie_le: '2031-06-15T09:00:00.000Z',
      est_exemple: true,
      est_formation: false,
      date_naissance: JOUR_DEMARRAGE,
    });
    expect(JOUR_DEMARRAGE).not.toBe('15/06/2031');
    expect((await lireFiche('facturation_medicale', 'ex-module5-1'))?.date_facture).toBe(JOUR_DEMARRAGE);
    await enregistrerFiche(P, { id: 'ex-module1-2', est_exemple: false }, 'u');
    await enregistrerFiche(P, { nom_complet: 'Réel' }, 'u');
    expect(await effacerExemples('u')).toBe(14);
    expect((await lireFiches(P)).map((f) => f.nom_complet).sort()).toEqual(['Gildas Moukoko', 'Réel']);
    expect(await lireTombstones()).toEqual([]);
    expect((await resumeJournal()).filter((l) => l.includes('EXEMPLES'))).toEqual([
      'GENERATION_EXEMPLES tous_modules nb=15',
      'GENERATION_EXEMPLES tous_modules nb=0',
      'EFFACEMENT_EXEMPLES tous_modules nb=14',
    ]);
  });

  it('les champs calculés des exemples sont calculés', async () => {
    await chargerExemples('u');
    for (const module of MODULES) {
      const calcules = module.champs.filter((c) => c.type === 'calcule');
      for (const f of await lireFiches(module.table)) {
        for (const c of calcules) expect(f[c.cle]).toBe(c.calcule!(f));
      }
    }
  });
});

describe('restaurerTables', () => {
  it('seule la table fournie est remplacée ; structure posée sur les défauts', async () => {
    await chargerExemples('u');
    const autres = await lireFiches('stock_pharmacie');
    const lignes = [{ id: 'p1', nom_complet: 'Restauré', version_enregistrement: 7, op_uuid: 'o' }];
    const r = await restaurerTables(
      { patients_dossiers: lignes, inconnue: [{ id: 'z' }], structure: { nomOrganisme: 'Clinique' } },
      'u',
    );
    expect(r.tablesRestaurees).toBe(1);
    expect(r.lignesRestaurees).toBe(1);
    expect(r.structure).toMatchObject({
      nomOrganisme: 'Clinique',
      devise: 'FCFA',
      signataireFonction: 'Le Responsable',
    });
    expect(await lireFiches(P)).toEqual(lignes);
    expect(await lireFiches('stock_pharmacie')).toEqual(autres);
    expect((await lireStructure()).nomOrganisme).toBe('Clinique');
    expect((await resumeJournal()).at(-1)).toBe('RESTAURATION_SAUVEGARDE base_locale tables=1;lignes=1');
  });

  it('une ligne impossible à stocker laisse sa table intacte et n’écrit pas de journal', async () => {
    await chargerExemples('u');
    const avant = await lireFiches('consultations_medicales');
    const entrees = (await lireJournal()).length;
    await expect(
      restaurerTables(
        { patients_dossiers: [{ id: 'ok' }], consultations_medicales: [{ id: 'c1' }, { sans: 'id' }] },
        'u',
      ),
    ).rejects.toThrow();
    expect((await lireFiches(P)).map((f) => f.id)).toEqual(['ok']);
    expect(await lireFiches('consultations_medicales')).toEqual(avant);
    expect((await lireJournal()).length).toBe(entrees);
  });
});
