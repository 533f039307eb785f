// Reproductions of the phone's offline-queue faults and of the deletion-marker eviction, run on
// the client code of a source tree (default: this one), in Node with an in-memory IndexedDB and
// a stand-in host answered in-process (no socket at all). Prints counts; asserts nothing.
//   node bench/robustesseClient.bench.mjs [tree]
// Run it on a checkout of an older version and on this one to compare the figures.
import 'fake-indexeddb/auto';
import { resolve } from 'node:path';
import { createServer } from 'vite';

const racine = resolve(process.argv[2] ?? '.');
const serveur = await createServer({
  root: racine,
  configFile: false,
  logLevel: 'error',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false, ws: false },
  optimizeDeps: { noDiscovery: true, include: [] },
});
const charger = (chemin) => serveur.ssrLoadModule(chemin);
const { ClientSecondaire } = await charger('/client/team/secondaire/client.ts');
const { definirTransport } = await charger('/client/team/secondaire/api.ts');
const store = await charger('/client/store/index.ts');
const { importerPaquetSync } = await charger('/client/sync/paquet.ts');

const CLE_FILE = 'korval-wifi-offline-queue';
const T = 'consultations_medicales';
const COMPTE = { id: 'c1', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur' };
const INJOIGNABLE = { etat: 'injoignable', raison: 'injoignable' };
const rep = (statut, corps) => ({ etat: 'reponse', statut, typeContenu: 'application/json', corps });
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
let graine = 20261213;
const hasard = (n) => (graine = (graine * 1103515245 + 12345) % 2147483648) % n;

/** The page's local storage; `refuserApres` makes queue writes fail from the (n+1)th on. */
class StockageNavigateur {
  constructor() {
    this.valeurs = new Map();
    this.refuserApres = Infinity;
    this.ecrituresFile = 0;
  }
  getItem(c) {
    return this.valeurs.has(c) ? this.valeurs.get(c) : null;
  }
  setItem(c, v) {
    if (c === CLE_FILE && ++this.ecrituresFile > this.refuserApres)
      throw new DOMException('Quota dépassé', 'QuotaExceededError');
    this.valeurs.set(c, String(v));
  }
  removeItem(c) {
    this.valeurs.delete(c);
  }
}

const memoire = () => {
  const m = new Map();
  return { lire: (c) => m.get(c) ?? null, ecrire: (c, v) => void m.set(c, v), supprimer: (c) => void m.delete(c) };
};

/** The same refusal for the queue's IndexedDB writes: the device's storage is full. */
const ajoutNatif = IDBObjectStore.prototype.add;
let refusIdb = { apres: Infinity, n: 0 };
IDBObjectStore.prototype.add = function (...a) {
  if (this.name === 'file' && ++refusIdb.n > refusIdb.apres)
    throw new DOMException('Quota dépassé', 'QuotaExceededError');
  return ajoutNatif.apply(this, a);
};

async function repartirDeZero() {
  await store.fermerFileHorsLigne?.();
  await store.fermerBase();
  globalThis.indexedDB = new IDBFactory();
  globalThis.localStorage = new StockageNavigateur();
  refusIdb = { apres: Infinity, n: 0 };
}

/** What a reloaded page would find in the queue: local storage, and the queue database. */
async function fileApresRechargement() {
  const texte = globalThis.localStorage.getItem(CLE_FILE);
  const enLocal = texte ? JSON.parse(texte).length : 0;
  const bases = await indexedDB.databases();
  if (!bases.some((b) => b.name === 'korval_file_hors_ligne')) return enLocal;
  const n = await new Promise((ok) => {
    const d = indexedDB.open('korval_file_hors_ligne');
    d.onsuccess = () => {
      const r = d.result.transaction('file').objectStore('file').count();
      r.onsuccess = () => {
        d.result.close();
        ok(r.result);
      };
    };
  });
  return enLocal + n;
}

function hote(reponse) {
  const h = { panne: true, delai: () => 0 };
  definirTransport(async (chemin) => {
    await pause(h.delai());
    if (h.panne) return INJOIGNABLE;
    if (chemin === '/api/wifi/mutate') return reponse();
    return rep(200, { ok: true, compte: COMPTE, structure: {}, tables: {} });
  });
  return h;
}

function telephone(local) {
  const env = { session: memoire(), repeter: () => () => {} };
  if (local) env.local = local;
  const c = new ClientSecondaire(env);
  c.adopterConnexion({ token: 'jeton', compte: COMPTE, structure: {} });
  return c;
}
const enregistrer = (c, diagnostic) => c.depot.enregistrer(T, { diagnostic }, 'x', false);
const ditGarde = (r) => r.ok && r.horsLigne && /brouillon/.test(r.message ?? '');

// 1. Storage that accepts two queue writes, then refuses; five saves offline.
await repartirDeZero();
globalThis.localStorage.refuserApres = 2;
refusIdb.apres = 2;
hote(() => rep(200, { ok: true }));
{
  const c = telephone();
  let dits = 0;
  let erreurs = 0;
  for (const d of ['A', 'B', 'C', 'D', 'E']) {
    const r = await enregistrer(c, d);
    if (ditGarde(r)) dits++;
    else if (!r.ok) erreurs++;
  }
  const gardes = await fileApresRechargement();
  console.log(
    `1. stockage plein après 2 écritures, 5 enregistrements hors ligne : ${dits} dits « mis en brouillon local », ` +
      `${erreurs} dits en erreur, ${gardes} retrouvés après rechargement → ${Math.max(0, dits - gardes)} de 5 perdus`,
  );
}

// 2. A replay answered with a refusal other than 401 or a 409 with the host's version.
const REFUS = [
  ['500', rep(500, { ok: false, erreur: 'Erreur interne.' })],
  ['503', rep(503, { ok: false, erreur: "Disque plein sur l'appareil maître." })],
  ['400', rep(400, { ok: false, erreur: 'Requête invalide.' })],
  ['403', rep(403, { ok: false, erreur: 'Action refusée pour votre rôle.' })],
  ['{}', rep(200, {})],
  ['409 sans fiche', rep(409, { ok: false })],
];
let perdus = 0;
const details = [];
for (const [nom, reponse] of REFUS) {
  await repartirDeZero();
  const h = hote(() => reponse);
  const c = telephone();
  await enregistrer(c, 'Otite');
  h.panne = false;
  await c.rejouerFileHorsLigne();
  const visible = c.etat.enAttente > 0 || (c.etat.refusees?.length ?? 0) > 0;
  const garde = (await fileApresRechargement()) > 0;
  if (!visible || !garde) perdus++;
  details.push(`${nom}: ${garde && visible ? 'gardé et visible' : 'abandonné sans rien dire'}`);
}
console.log(`2. rejeu refusé : ${perdus} de ${REFUS.length} abandonnés sans rien dire (${details.join(' ; ')})`);

// 3. Two tabs saving offline at once; each tab sees the other's local storage a moment later,
//    as browsers pass it between their processes.
await repartirDeZero();
{
  const h = hote(() => rep(200, { ok: true }));
  h.delai = () => hasard(3);
  const vues = [];
  const onglet = () => {
    const cache = new Map(globalThis.localStorage.valeurs);
    const vue = {
      cache,
      lire: (c) => cache.get(c) ?? null,
      ecrire: (c, v) => {
        cache.set(c, v);
        setTimeout(
          () => {
            globalThis.localStorage.setItem(c, v);
            for (const autre of vues) if (autre !== vue) autre.cache.set(c, v);
          },
          1 + hasard(2),
        );
      },
      supprimer: (c) => {
        cache.delete(c);
        setTimeout(() => {
          globalThis.localStorage.removeItem(c);
          for (const autre of vues) if (autre !== vue) autre.cache.delete(c);
        }, 1);
      },
    };
    vues.push(vue);
    return vue;
  };
  const a = telephone(onglet());
  const b = telephone(onglet());
  const saisir = async (c, nom) => {
    for (let i = 0; i < 12; i++) await enregistrer(c, `${nom}${i}`);
  };
  await Promise.all([saisir(a, 'a'), saisir(b, 'b')]);
  await pause(20);
  const gardes = await fileApresRechargement();
  console.log(`3. deux onglets, 24 enregistrements hors ligne en même temps : ${24 - gardes} de 24 perdus`);
}

// 4. A package of 2 000 junk deletion markers against 5 real ones of this device.
for (const [nom, fabriquer] of [
  [
    'illisibles (table inconnue, id numérique, date à venir)',
    (i) =>
      [
        { table: 'inconnue', id: `j${i}`, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'x' },
        { table: 'patients_dossiers', id: i, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'x' },
        { table: 'patients_dossiers', id: `j${i}`, deleted_at: '2099-01-01T00:00:00.000Z', deleted_by: 'x' },
      ][i % 3],
  ],
  [
    'bien formées mais plus anciennes',
    (i) => ({ table: 'patients_dossiers', id: `j${i}`, deleted_at: '2020-01-01T00:00:00.000Z', deleted_by: 'x' }),
  ],
]) {
  await repartirDeZero();
  await store.supprimerFiches('patients_dossiers', ['r1', 'r2', 'r3', 'r4', 'r5'], 'proprietaire');
  const paquet = { version_format: 1, tombstones: Array.from({ length: 2000 }, (_, i) => fabriquer(i)) };
  await importerPaquetSync(JSON.stringify(paquet), 'proprietaire');
  const restent = (await store.lireTombstones()).filter((t) => /^r\d$/.test(t.id)).length;
  console.log(`4. paquet de 2 000 marques ${nom} : ${5 - restent} des 5 vraies suppressions chassées de la liste`);
}

definirTransport(null);
await serveur.close();
process.exit(0);
