// A page that times the store's save against PouchDB's put on the same records, in the same
// browser: window.korvalDepot is driven by bench/depot.bench.mjs.
import PouchDB from 'pouchdb-browser';
import { moduleParId } from '../../client/model/catalogue';
import type { Fiche } from '../../client/model/types';
import { enregistrerFiche, fermerBase, NOM_BASE } from '../../client/store';
import { ouvrirBase } from '../../client/store/base';
import { CLE_TOMBSTONES, MAX_TOMBSTONES } from '../../client/store/tombstones';
import { genererFiches } from '../fixtures';

const module = moduleParId('module1');

function supprimerBase(nom: string): Promise<void> {
  return new Promise((ok, ko) => {
    const r = indexedDB.deleteDatabase(nom);
    r.onsuccess = () => ok();
    r.onerror = () => ko(r.error);
    r.onblocked = () => ok();
  });
}

// Records to save: fresh ids each round, so every save creates a record (the common case at
// the counter) and no round finds another's records.
let tour = 0;
function fiches(n: number): Fiche[] {
  tour++;
  return genererFiches(module, n).map((f) => {
    const copie: Fiche = { ...f, id: `t${tour}-${String(f.id)}` };
    delete copie.op_uuid;
    delete copie.version_enregistrement;
    delete copie.cree_le;
    delete copie.modifie_le;
    return copie;
  });
}

const banc = {
  /** n saves through the store, one after the other, on a fresh database holding `marqueurs`
   *  deletion markers of other records; returns the elapsed ms. */
  async magasin(n: number, marqueurs: number): Promise<number> {
    await fermerBase();
    await supprimerBase(NOM_BASE);
    const db = await ouvrirBase();
    if (marqueurs > 0) {
      const liste = Array.from({ length: Math.min(marqueurs, MAX_TOMBSTONES) }, (_, i) => ({
        table: module.table,
        id: `supprime-${i}`,
        deleted_at: '2026-01-01T00:00:00.000Z',
        deleted_by: 'banc',
      }));
      await db.put('meta', { cle: CLE_TOMBSTONES, valeur: liste });
    }
    const lot = fiches(n);
    const t0 = performance.now();
    for (const f of lot) await enregistrerFiche(module.table, f, 'banc');
    return performance.now() - t0;
  },
  /** n PouchDB puts of the same records, one after the other, on a fresh database. */
  async pouch(n: number): Promise<number> {
    const nom = 'banc-pouch';
    await new PouchDB(nom).destroy();
    const db = new PouchDB(nom);
    await db.info();
    const lot = fiches(n).map((f) => ({ ...f, _id: String(f.id) }));
    const t0 = performance.now();
    for (const f of lot) await db.put(f);
    const duree = performance.now() - t0;
    await db.close();
    return duree;
  },
};

(window as unknown as { korvalDepot: typeof banc }).korvalDepot = banc;
document.body.dataset.pret = '1';
