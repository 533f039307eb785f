import { beforeEach, describe, expect, it } from 'vitest';
import { TABLES_FICHES } from '../model/catalogue';
import { baseVierge, ecrireBrut } from '../store/baseDeTest';
import {
  ecrireCompte,
  ecrireStructure,
  enregistrerFiche,
  oublierCopieTable,
  STRUCTURE_DEFAUT,
  supprimerFiches,
  type Compte,
} from '../store';
import { modifierEtatEquipe, reinitialiserEtatEquipe } from './etatEquipe';
import { ecrireInvitations, type Invitation } from './invitations';
import { construirePublicationWifi, construireSnapshotWifi, oublierSnapshot } from './snapshot';

const TABLE = 'patients_dossiers';
const lire = async () => JSON.parse(await construireSnapshotWifi()) as Record<string, unknown>;
const ids = (s: Record<string, unknown>) => (s.tables as Record<string, { id: string }[]>)[TABLE]!.map((f) => f.id);

beforeEach(async () => {
  await baseVierge();
  reinitialiserEtatEquipe();
  oublierSnapshot();
});

describe('construireSnapshotWifi', () => {
  it('membres dans l’ordre écrit, tables du catalogue, sans les fiches de formation', async () => {
    await ecrireCompte({ id: 'c', identifiant: 'x', sel_hex: 'aa', pin_hash_hex: 'bb', actif: true } as Compte);
    await enregistrerFiche(TABLE, { id: 'a' }, 'p');
    await enregistrerFiche(TABLE, { id: 'f' }, 'p', true);
    await ecrireInvitations([{ code: '123456', expire_le: '2026-03-09T07:20:01.042Z' } as Invitation]);
    const s = await lire();
    expect(Object.keys(s)).toEqual([
      'app_nom',
      'app_version',
      'identifiant_paquet',
      'structure',
      'comptes',
      'invitations',
      'tables',
      'tombstones',
    ]);
    expect(s).toMatchObject({
      app_nom: 'KORVAL Santelia Pro',
      app_version: '1.2.1',
      identifiant_paquet: 'com.korval.santelia',
    });
    expect(Object.keys(s.tables as object)).toEqual([...TABLES_FICHES]);
    expect(ids(s)).toEqual(['a']);
    expect(s.comptes).toEqual([{ id: 'c', identifiant: 'x', sel_hex: 'aa', pin_hash_hex: 'bb', actif: true }]);
    expect(s.invitations).toEqual([
      { code: '123456', expire_le: '2026-03-09T07:20:01.042Z', expire_le_ms: Date.parse('2026-03-09T07:20:01.042Z') },
    ]);
  });

  it('réglages : la valeur stockée sur les défauts, sinon ceux en mémoire', async () => {
    modifierEtatEquipe({ structure: { ...STRUCTURE_DEFAUT, nomOrganisme: 'En mémoire' } });
    expect((await lire()).structure).toMatchObject({ nomOrganisme: 'En mémoire' });
    await ecrireStructure({ nomOrganisme: 'Clinique Espoir' } as never);
    expect((await lire()).structure).toMatchObject({ nomOrganisme: 'Clinique Espoir', devise: 'FCFA' });
  });

  it('gardé entre deux cycles, il suit chaque écriture du magasin', async () => {
    await enregistrerFiche(TABLE, { id: 'a', nom: 'un' }, 'p');
    const premier = await construireSnapshotWifi();
    expect(await construireSnapshotWifi()).toBe(premier);

    await enregistrerFiche(TABLE, { id: 'a', nom: 'deux' }, 'p');
    expect((await lire()).tables).toMatchObject({ [TABLE]: [{ id: 'a', nom: 'deux' }] });
    await supprimerFiches(TABLE, ['a'], 'p');
    const apres = await lire();
    expect(ids(apres)).toEqual([]);
    expect(apres.tombstones).toMatchObject([{ table: TABLE, id: 'a' }]);

    // A write outside the store's operations, announced as the store asks.
    await ecrireBrut(TABLE, { id: 'direct', est_formation: false });
    oublierCopieTable(TABLE);
    expect(ids(await lire())).toEqual(['direct']);

    await ecrireCompte({ id: 'n', identifiant: 'n' } as Compte);
    expect((await lire()).comptes).toEqual([{ id: 'n', identifiant: 'n' }]);
  });

  it('une publication laisse les tables de côté tant que l’hôte a les mêmes', async () => {
    await enregistrerFiche(TABLE, { id: 'a' }, 'p');
    const premiere = await construirePublicationWifi(null);
    expect(JSON.parse(premiere.texte)).toHaveProperty('tables');
    const seconde = await construirePublicationWifi(premiere.tables);
    expect(JSON.parse(seconde.texte)).not.toHaveProperty('tables');
    expect(JSON.parse(seconde.texte)).toHaveProperty('tombstones');
    await enregistrerFiche(TABLE, { id: 'b' }, 'p');
    const apres = JSON.parse((await construirePublicationWifi(seconde.tables)).texte) as Record<string, unknown>;
    expect(ids(apres)).toEqual(['a', 'b']);
  });
});
