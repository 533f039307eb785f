import { openDB } from 'idb';
import { beforeEach, describe, expect, it } from 'vitest';
import { creerTables, NOM_BASE, ouvrirBase, VERSION_BASE } from './base';
import { baseVierge } from './baseDeTest';
import { lireFiches } from './copiesTables';

beforeEach(baseVierge);

const facture = (id: string, montant_verse: number, extra: Record<string, unknown> = {}) => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 3,
  numero_recu: `REC-${id}`,
  patient_nom: 'Awa Diop',
  date_facture: '02/03/2026',
  montant_total: 50000,
  montant_verse,
  mode_reglement: 'Wave',
  statut: 'En attente',
  est_exemple: false,
  est_formation: false,
  ...extra,
});

describe('upgrade from version 1', () => {
  it('keeps every record and gives each invoice that received money one payment on its date', async () => {
    const v1 = await openDB(NOM_BASE, 1, { upgrade: (db) => creerTables(db) });
    await v1.put('facturation_medicale', facture('a', 20000));
    await v1.put('facturation_medicale', facture('b', 0));
    await v1.put('facturation_medicale', facture('c', 50000, { mode_reglement: '', est_formation: true }));
    await v1.put('patients_dossiers', { id: 'p', nom_complet: 'Awa Diop' });
    v1.close();

    const db = await ouvrirBase();
    expect(db.version).toBe(VERSION_BASE);
    expect(await lireFiches('facturation_medicale')).toEqual([facture('a', 20000), facture('b', 0), expect.anything()]);
    expect(await lireFiches('patients_dossiers')).toHaveLength(1);
    const paiements = await lireFiches('paiements_factures');
    expect(paiements.map((p) => [p.id, p.facture_id, p.date_paiement, p.montant, p.mode, p.est_formation])).toEqual([
      ['pai-a', 'a', '02/03/2026', 20000, 'Wave', false],
      ['pai-c', 'c', '02/03/2026', 50000, 'Espèces', true],
    ]);
    expect(paiements[0]).toMatchObject({ op_uuid: 'op-pai-a', version_enregistrement: 1 });
  });

  it('a new device starts with empty payment and close tables', async () => {
    expect(await lireFiches('paiements_factures')).toEqual([]);
    expect(await lireFiches('clotures_caisse')).toEqual([]);
  });
});

describe('restoring a file written before payments existed', () => {
  it('drops the payments kept here: the restored invoices count by their own amount received', async () => {
    const { enregistrerFiche } = await import('./fiches');
    const { restaurerTables } = await import('./restauration');
    await enregistrerFiche('paiements_factures', { id: 'p', facture_id: 'x', montant: 1000 }, 'u');
    await restaurerTables({ facturation_medicale: [facture('a', 20000)] }, 'u');
    expect(await lireFiches('paiements_factures')).toEqual([]);
    await enregistrerFiche('paiements_factures', { id: 'q', facture_id: 'a', montant: 1000 }, 'u');
    await restaurerTables({ patients_dossiers: [] }, 'u');
    expect((await lireFiches('paiements_factures')).map((p) => p.id)).toEqual(['q']);
  });
});
