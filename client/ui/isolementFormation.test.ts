// Training records and training progress never leave the device: the LAN snapshot and the
// synchronisation package carry only real records, and the dashboard never counts them.
import { afterEach, expect, it } from 'vitest';
import { moduleParId, TABLES_FICHES } from '../model/catalogue';
import { construirePaquet } from '../sync/paquet';
import { construireSnapshotWifi, oublierSnapshot } from '../team/snapshot';
import { enregistrerFiche, fermerBase, NOM_BASE } from '../store';
import { ecrireResultat } from '../training/progression';

afterEach(async () => {
  oublierSnapshot();
  await fermerBase();
  await new Promise<void>((ok, ko) => {
    const r = indexedDB.deleteDatabase(NOM_BASE);
    r.onsuccess = () => ok();
    r.onerror = () => ko(r.error);
  });
});

async function remplir(): Promise<void> {
  const patients = moduleParId('module1').table;
  await enregistrerFiche(patients, { id: 'reel', nom_complet: 'Réel' }, 'u');
  await enregistrerFiche(patients, { id: 'fictif-1', nom_complet: 'Fictif' }, 'u', true);
  await enregistrerFiche(moduleParId('module5').table, { id: 'fictif-2', patient_nom: 'Fictif' }, 'u', true);
  await ecrireResultat({
    id: 'Awa::module1',
    apprenant_id: 'Awa',
    module_id: 'module1',
    etat: 'reussi',
    note: 20,
    reference: 'CERT-SNT-MODULE1-0001',
  });
}

it.each([
  [
    'instantané du réseau local',
    async () => JSON.parse(await construireSnapshotWifi()) as { tables: Record<string, { id: string }[]> },
  ],
  [
    'paquet de synchronisation',
    async () => (await construirePaquet()) as unknown as { tables: Record<string, { id: string }[]> },
  ],
])('%s : ni fiche d’entraînement ni progression de formation', async (_cas, construire) => {
  await remplir();
  const { tables, ...reste } = await construire();
  expect(Object.keys(tables)).toEqual([...TABLES_FICHES]);
  expect(
    Object.values(tables)
      .flat()
      .map((f) => f.id),
  ).toEqual(['reel']);
  expect(JSON.stringify(reste)).not.toContain('CERT-SNT');
  expect(JSON.stringify(tables)).not.toContain('Fictif');
});
