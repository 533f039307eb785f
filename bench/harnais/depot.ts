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

// What a round prepares before its clock starts, then times a slice at a time: slices of the
// contenders alternate, so that a load peak of the shared machine falls on both.
let aEnregistrer: Fiche[] = [];
let aMettre: (Fiche & { _id: string })[] = [];
let pouch: PouchDB | null = null;

const banc = {
  /** A fresh database holding `marqueurs` deletion markers of other records, and n records
   *  to save in it. */
  async preparerMagasin(n: number, marqueurs: number): Promise<void> {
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
    aEnregistrer = fiches(n);
  },
  /** Saves records [debut, fin) through the store, one after the other; returns the elapsed ms. */
  async magasin(debut: number, fin: number): Promise<number> {
    const lot = aEnregistrer.slice(debut, fin);
    const t0 = performance.now();
    for (const f of lot) await enregistrerFiche(module.table, f, 'banc');
    return performance.now() - t0;
  },
  /** A fresh PouchDB database and n records to put in it (the same as the store's). */
  async preparerPouch(n: number): Promise<void> {
    const nom = 'banc-pouch';
    await pouch?.close();
    await new PouchDB(nom).destroy();
    pouch = new PouchDB(nom);
    await pouch.info();
    aMettre = fiches(n).map((f) => ({ ...f, _id: String(f.id) }));
  },
  /** PouchDB puts of records [debut, fin), one after the other; returns the elapsed ms. */
  async pouch(debut: number, fin: number): Promise<number> {
    const db = pouch!;
    const lot = aMettre.slice(debut, fin);
    const t0 = performance.now();
    for (const f of lot) await db.put(f);
    return performance.now() - t0;
  },
};

(window as unknown as { korvalDepot: typeof banc }).korvalDepot = banc;
document.body.dataset.pret = '1';
