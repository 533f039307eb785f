import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../model/types';
import { definirHorloge } from '../platform/horloge';
import { definirUuid } from '../platform/crypto';
import { enregistrerFiche, fermerBase, lireFiche, lireFiches, lireJournal, supprimerFiches } from '../store';
import { baseVierge } from '../store/baseDeTest';
import {
  ajouterConflits,
  definirResolveurWifi,
  ecouterMessagesSync,
  lireConflits,
  resoudreConflit,
  viderConflits,
  type ConflitSync,
} from './conflits';
import { construirePaquet, importerPaquetSync } from './paquet';

const P = 'patients_dossiers';

beforeEach(async () => {
  await baseVierge();
  viderConflits();
  definirResolveurWifi(null);
});

const conflit = (id: string, local: Fiche, distant: Fiche, source: ConflitSync['source'] = 'paquet'): ConflitSync => ({
  table: P,
  id,
  local: { id, ...local },
  distant: { id, ...distant },
  source,
});

describe('resoudreConflit', () => {
  it.each([
    ['local', 'CONFLIT_RESOLU_LOCAL', 'Locale', 'version locale conservée'],
    ['distant', 'CONFLIT_RESOLU_DISTANT', 'Distante', 'version distante appliquée'],
  ] as const)(
    'garder %s : version au-dessus des deux côtés, nouvel op_uuid, journal, message',
    async (choix, action, nom, texte) => {
      definirHorloge(() => new Date('2026-05-05T10:00:00.000Z'));
      definirUuid(() => 'op-nouveau');
      const id = 'abcdef0123456789';
      const c = conflit(
        id,
        { nom_complet: 'Locale', version_enregistrement: 4, cree_le: '2026-01-01T00:00:00.000Z', est_exemple: false },
        {
          nom_complet: 'Distante',
          version_enregistrement: 4,
          cree_le: '2026-02-02T00:00:00.000Z',
          est_exemple: true,
          telephone: '06',
        },
      );
      const autre = conflit('autre', {}, {});
      ajouterConflits([c, autre]);
      const messages: string[] = [];
      const arret = ecouterMessagesSync((m) => messages.push(m));
      const r = await resoudreConflit(c, choix, 'proprio');
      arret();
      expect(r.ok).toBe(true);
      const stockee = await lireFiche(P, id);
      const source = choix === 'local' ? c.local : c.distant;
      expect(stockee).toEqual({
        ...source,
        version_enregistrement: 5,
        op_uuid: 'op-nouveau',
        modifie_le: '2026-05-05T10:00:00.000Z',
      });
      expect(stockee?.nom_complet).toBe(nom);
      expect((await lireJournal()).at(-1)).toMatchObject({
        utilisateur: 'proprio',
        action,
        cible: `${P}:${id}`,
        details: 'version=5',
      });
      expect(messages).toEqual([`Conflit résolu sur abcdef0123 (${texte}).`]);
      expect(lireConflits()).toEqual([autre]);
    },
  );

  it('versions absentes valent 1 ; une fiche supprimée entre-temps est réécrite', async () => {
    await enregistrerFiche(P, { id: 'z', nom_complet: 'x' }, 'p');
    await supprimerFiches(P, ['z'], 'p');
    const c = conflit('z', { nom_complet: 'L' }, { nom_complet: 'D', version_enregistrement: 1 });
    ajouterConflits([c]);
    await resoudreConflit(c, 'distant', 'p');
    expect(await lireFiche(P, 'z')).toMatchObject({ nom_complet: 'D', version_enregistrement: 2 });
  });

  it('échec d’écriture : le conflit reste premier, rien au journal', async () => {
    const c: ConflitSync = { ...conflit('w', {}, {}), table: 'table_disparue' };
    ajouterConflits([c]);
    const journal = (await lireJournal()).length;
    const r = await resoudreConflit(c, 'local', 'p');
    expect(r.ok).toBe(false);
    expect(lireConflits()).toEqual([c]);
    expect(await lireJournal()).toHaveLength(journal);
  });

  it('conflit Wi-Fi sur un appareil secondaire connecté : confié au client Wi-Fi, rien écrit ni journalisé', async () => {
    const appels: string[] = [];
    definirResolveurWifi(async (c, choix) => void appels.push(`${c.id}:${choix}`));
    const c = conflit('wifi-1', { nom_complet: 'L' }, { nom_complet: 'D' }, 'wifi');
    ajouterConflits([c]);
    expect(await resoudreConflit(c, 'local', 'p')).toEqual({ ok: true, message: undefined });
    expect(appels).toEqual(['wifi-1:local']);
    expect(await lireFiche(P, 'wifi-1')).toBeUndefined();
    expect(await lireJournal()).toEqual([]);
    expect(lireConflits()).toEqual([]);
  });

  it('conflit Wi-Fi hors connexion à un hôte : réglé comme un conflit de paquet', async () => {
    const c = conflit(
      'wifi-2',
      { nom_complet: 'L', version_enregistrement: 2 },
      { nom_complet: 'D', version_enregistrement: 3 },
      'wifi',
    );
    ajouterConflits([c]);
    await resoudreConflit(c, 'local', 'p');
    expect(await lireFiche(P, 'wifi-2')).toMatchObject({ nom_complet: 'L', version_enregistrement: 4 });
  });

  it('« Reporter » vide toute la liste', () => {
    ajouterConflits([conflit('a', {}, {}), conflit('b', {}, {}), conflit('c', {}, {})]);
    viderConflits();
    expect(lireConflits()).toEqual([]);
  });
});

// Two devices, each with its own database, make random edits and deletions on a few shared
// ids, then exchange packages both ways, settling every conflict with a random choice. After
// one full round their tables hold the same records. `modifie_le` and `op_uuid` are left out
// of the comparison: the merge rule itself treats two records that differ only there as the
// same, and leaves each side its own.
describe('convergence de deux appareils (propriété)', () => {
  const bases = { A: new IDBFactory(), B: new IDBFactory() };
  const reelle = globalThis.indexedDB;
  afterAll(async () => {
    await fermerBase();
    globalThis.indexedDB = reelle;
  });

  async function sur(appareil: 'A' | 'B') {
    await fermerBase();
    globalThis.indexedDB = bases[appareil];
  }

  function hasard(graine: number) {
    let s = graine >>> 0 || 1;
    return () => {
      s ^= s << 13;
      s ^= s >>> 17;
      s ^= s << 5;
      return (s >>> 0) / 0x100000000;
    };
  }

  const TABLES = [P, 'stock_pharmacie'];
  const CHAMP: Record<string, string> = { [P]: 'nom_complet', stock_pharmacie: 'designation' };
  const IDS = ['r1', 'r2', 'r3', 'r4', 'r5'];

  async function tables() {
    const resultat: Record<string, Fiche[]> = {};
    for (const t of TABLES) {
      resultat[t] = (await lireFiches(t)).map(({ modifie_le: _m, op_uuid: _o, ...reste }) => reste);
    }
    return resultat;
  }

  async function echanger(de: 'A' | 'B', vers: 'A' | 'B', alea: () => number) {
    await sur(de);
    const texte = JSON.stringify(await construirePaquet());
    await sur(vers);
    const r = await importerPaquetSync(texte, vers);
    expect(r.ok).toBe(true);
    while (lireConflits().length) {
      const res = await resoudreConflit(lireConflits()[0]!, alea() < 0.5 ? 'local' : 'distant', vers);
      expect(res.ok).toBe(true);
    }
  }

  it('après un échange dans chaque sens, les deux appareils ont les mêmes tables', async () => {
    const fin = Date.now() + 8000;
    let essais = 0;
    for (let graine = 1; graine <= 40 && Date.now() < fin; graine++) {
      essais++;
      const alea = hasard(graine * 2654435761);
      bases.A = new IDBFactory();
      bases.B = new IDBFactory();
      for (let tour = 0; tour < 3; tour++) {
        for (const appareil of ['A', 'B'] as const) {
          await sur(appareil);
          const n = 1 + Math.floor(alea() * 6);
          for (let k = 0; k < n; k++) {
            const table = TABLES[Math.floor(alea() * TABLES.length)]!;
            const id = IDS[Math.floor(alea() * IDS.length)]!;
            if (alea() < 0.25) await supprimerFiches(table, [id], appareil);
            else
              await enregistrerFiche(table, { id, [CHAMP[table]!]: `${appareil}${Math.floor(alea() * 4)}` }, appareil);
          }
        }
        const [premier, second] = alea() < 0.5 ? (['A', 'B'] as const) : (['B', 'A'] as const);
        await echanger(premier, second, alea);
        await echanger(second, premier, alea);
        await sur('A');
        const a = await tables();
        await sur('B');
        expect({ graine, tour, tables: await tables() }).toEqual({ graine, tour, tables: a });
      }
    }
    expect(essais).toBeGreaterThan(0);
  });
});
