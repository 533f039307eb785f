// The snapshot route's conditional, compressed and delta answers against the real LAN host
// tool: "not modified" with no body (after the token check), gzip only to a client that asks
// for it, and a device that follows the host by deltas ends with what a device loading the
// whole snapshot sees, through random changes, removals, device writes and republications.
import { request } from 'node:http';
import { gunzipSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { aleatoire } from '../../../bench/fixtures';
import type { Fiche } from '../../../client/model/types';
import { tablesDuSnapshot } from '../../../client/team/secondaire/reponses';
import type { Tables } from '../../../client/team/secondaire/fileHorsLigne';
import { estDeltaDe, repereDe, tablesDuDelta } from '../../../client/team/secondaire/rafraichissement';
import type { RepereSnapshot } from '../../../client/team/secondaire/api';
import { lancerHoteDev, type HoteDev } from './hoteDev';

const TABLES = ['patients_dossiers', 'stock_pharmacie'] as const;
const COMPTE = {
  id: 'c-gest',
  identifiant: 'gest',
  role: 'gestionnaire',
  pin_hash_hex: 'pin',
  mot_de_passe_hash_hex: 'mdp',
  actif: true,
  premier_acces: false,
};

interface Brute {
  statut: number;
  entetes: Record<string, string | string[] | undefined>;
  corps: Buffer;
}

let hote: HoteDev;
let jeton = '';

/** A raw GET: the headers as given (no Accept-Encoding unless asked), the body as sent. */
function obtenir(chemin: string, entetes: Record<string, string> = {}): Promise<Brute> {
  return new Promise((ok, echec) => {
    request(`${hote.url}${chemin}`, { headers: { Authorization: `Bearer ${jeton}`, ...entetes } }, (r) => {
      const morceaux: Buffer[] = [];
      r.on('data', (m: Buffer) => morceaux.push(m));
      r.on('end', () => ok({ statut: r.statusCode ?? 0, entetes: r.headers, corps: Buffer.concat(morceaux) }));
      r.on('error', echec);
    })
      .on('error', echec)
      .end();
  });
}

const lire = (b: Brute) =>
  JSON.parse((b.entetes['content-encoding'] === 'gzip' ? gunzipSync(b.corps) : b.corps).toString()) as Record<
    string,
    unknown
  >;

const fiche = (table: string, n: number, graine: number): Fiche => ({
  id: `${table}-${n}`,
  libelle: `Fiche ${n} / ${graine}`,
  version_enregistrement: 1,
  op_uuid: `op-${n}-${graine}`,
});

async function publier(tables: Record<string, Fiche[]>, structure = { nom: 'Clinique Espoir' }) {
  await hote.invoquer('maj_snapshot_wifi', {
    snapshotJson: JSON.stringify({ structure, comptes: [COMPTE], tables, tombstones: [] }),
  });
}

beforeAll(async () => {
  hote = await lancerHoteDev();
  const tables = { patients_dossiers: Array.from({ length: 6000 }, (_, i) => fiche('patients_dossiers', i, 0)) };
  await hote.invoquer('demarrer_serveur_wifi', {
    port: 0,
    snapshotJson: JSON.stringify({ structure: { nom: 'Clinique Espoir' }, comptes: [COMPTE], tables }),
  });
  const r = await hote.requete('/api/wifi/login', {
    identifiant: 'gest',
    pin_hash_hex: 'pin',
    mot_de_passe_hash_hex: 'mdp',
    device_label: 'Téléphone',
  });
  jeton = String(r.corps.token);
});
afterAll(async () => {
  await hote?.fermer();
});

describe('réponses conditionnelles et compressées', () => {
  it('répond 304 sans corps à une étiquette à jour, après la vérification du jeton', async () => {
    const plein = await obtenir('/api/wifi/snapshot');
    expect(plein.statut).toBe(200);
    const etag = String(plein.entetes.etag);
    expect(etag).toMatch(/^"[0-9a-f]+-\d+-[0-9a-f]{16}"$/);
    expect(plein.entetes.vary).toBe('Accept-Encoding');

    const inchange = await obtenir('/api/wifi/snapshot', { 'If-None-Match': etag });
    expect(inchange.statut).toBe(304);
    expect(inchange.corps.length).toBe(0);
    expect(inchange.entetes.etag).toBe(etag);

    jeton = `${jeton}x`;
    const refuse = await obtenir('/api/wifi/snapshot', { 'If-None-Match': etag });
    jeton = jeton.slice(0, -1);
    expect(refuse.statut).toBe(401);

    // The same publication again leaves the answer, and its tag, as they were.
    const avant = lire(plein);
    await publier({ patients_dossiers: (avant.tables as Tables).patients_dossiers! });
    expect((await obtenir('/api/wifi/snapshot', { 'If-None-Match': etag })).statut).toBe(304);
  });

  it.each([
    ['gzip', 'gzip'],
    ['gzip, deflate, br', 'gzip'],
    ['deflate, gzip;q=0', undefined],
    ['identity', undefined],
  ])('Accept-Encoding « %s » : encodage %s, même JSON', async (accepte, encodage) => {
    const plain = await obtenir('/api/wifi/snapshot');
    const r = await obtenir('/api/wifi/snapshot', { 'Accept-Encoding': accepte });
    expect(r.entetes['content-encoding']).toBe(encodage);
    expect(Number(r.entetes['content-length'])).toBe(r.corps.length);
    expect(lire(r)).toEqual(JSON.parse(plain.corps.toString()));
    // The shared part is large enough here to go through the once-per-revision path.
    if (encodage) expect(r.corps.length).toBeLessThan(plain.corps.length / 4);
  });
});

describe('changements par delta', () => {
  const trie = (t: Tables) =>
    Object.fromEntries(
      TABLES.map((n) => [n, [...(t[n] ?? [])].sort((a, b) => String(a.id).localeCompare(String(b.id)))]),
    );

  it('un appareil suivant les deltas voit ce que voit un appareil chargeant tout', async () => {
    const hasard = aleatoire(2024);
    const entier = (n: number) => Math.floor(hasard() * n);
    const tables: Record<string, Fiche[]> = {
      patients_dossiers: Array.from({ length: 300 }, (_, i) => fiche('patients_dossiers', i, 0)),
      stock_pharmacie: Array.from({ length: 50 }, (_, i) => fiche('stock_pharmacie', i, 0)),
    };
    let suivant = 1000;
    let structure = { nom: 'Clinique Espoir' };
    await publier(tables, structure);

    const premier = await obtenir('/api/wifi/snapshot', { 'Accept-Encoding': 'gzip' });
    let base = tablesDuSnapshot(lire(premier).tables, null)!;
    let repere: RepereSnapshot | null = repereDe({
      etat: 'reponse',
      statut: 200,
      typeContenu: '',
      corps: lire(premier),
      etag: String(premier.entetes.etag),
    });
    const vus = { delta: 0, complet: 0, inchange: 0 };

    for (let pas = 0; pas < 60; pas++) {
      const sorte = entier(7);
      const table = TABLES[entier(TABLES.length)]!;
      const liste = tables[table]!;
      if (sorte === 0 && liste.length) {
        const i = entier(liste.length);
        liste[i] = { ...liste[i]!, libelle: `modifiée ${pas}`, version_enregistrement: pas + 2 };
      } else if (sorte === 1) {
        liste.push(fiche(table, suivant++, pas));
      } else if (sorte === 2 && liste.length) {
        liste.splice(entier(liste.length), 1);
      } else if (sorte === 3) {
        // Everything republished under new ids.
        tables[table] = Array.from({ length: 20 + entier(40) }, () => fiche(table, suivant++, pas));
      } else if (sorte === 4) {
        // A device's own write and removal, through the host's API.
        const nouvelle = fiche(table, suivant++, pas);
        await hote.requete('/api/wifi/mutate', { type: 'upsert', table, record: nouvelle, op_uuid: `m-${pas}` }, jeton);
        if (liste.length) {
          const retiree = liste[entier(liste.length)]!;
          await hote.requete('/api/wifi/mutate', { type: 'delete', table, id: retiree.id, op_uuid: `s-${pas}` }, jeton);
        }
        // What the principal would publish once it pulled them.
        const tire = JSON.parse(String(await hote.invoquer('tirer_mutations_wifi'))) as {
          mutations: Fiche[];
          curseur: string;
        };
        await hote.invoquer('confirmer_mutations_wifi', { curseur: tire.curseur });
        for (const m of tire.mutations) {
          const l = tables[String(m.table)]!;
          if (m.type === 'upsert') l.push(m.record as Fiche);
          else
            l.splice(
              l.findIndex((f) => f.id === m.id),
              1,
            );
        }
      } else if (sorte === 5) {
        structure = { nom: `Clinique ${pas}` };
      }
      // After a pull, the device sometimes looks before the principal publishes again.
      if (sorte !== 4 || entier(2)) await publier(tables, structure);

      const r = await obtenir(`/api/wifi/snapshot?depuis=${repere!.demarrage}.${repere!.revision}`, {
        'If-None-Match': repere!.etag,
        'Accept-Encoding': 'gzip',
      });
      if (r.statut === 304) {
        vus.inchange++;
      } else {
        const corps = lire(r);
        const appel = {
          etat: 'reponse' as const,
          statut: r.statut,
          typeContenu: '',
          corps,
          etag: String(r.entetes.etag),
        };
        if (corps.delta === true) {
          expect(estDeltaDe(corps, repere)).toBe(true);
          base = tablesDuDelta(corps, base)!;
          vus.delta++;
        } else {
          base = tablesDuSnapshot(corps.tables, base)!;
          vus.complet++;
        }
        expect(base).not.toBeNull();
        repere = repereDe(appel);
      }
      const complet = lire(await obtenir('/api/wifi/snapshot'));
      expect(trie(base), `pas ${pas} (${sorte})`).toEqual(trie(tablesDuSnapshot(complet.tables, null)!));
      expect(repere!.revision).toBe(complet.revision);
    }
    expect(vus.delta).toBeGreaterThan(0);
    expect(vus.inchange).toBeGreaterThan(0);
  });

  it("donne l'instantané entier à une révision d'un autre démarrage ou inconnue", async () => {
    const plein = lire(await obtenir('/api/wifi/snapshot'));
    for (const depuis of ['0123456789abcdef.1', `${String(plein.demarrage)}.999999`, 'x']) {
      const r = lire(await obtenir(`/api/wifi/snapshot?depuis=${depuis}`));
      expect(r.delta).toBeUndefined();
      expect(r.tables).toEqual(plein.tables);
    }
  });
});
