import { beforeEach, describe, expect, it } from 'vitest';
import { definirHorloge } from '../platform/horloge';
import { ouvrirBase } from './base';
import { baseVierge, horlogeSequence } from './baseDeTest';
import {
  GENESE,
  ajouterJournal,
  empreinteEntree,
  lireDernieresEntrees,
  lireJournal,
  verifierChaine,
  verifierJournal,
} from './journal';
import type { EntreeJournal } from './types';

beforeEach(baseVierge);

async function ecrireEntree(e: EntreeJournal) {
  const db = await ouvrirBase();
  await db.put('journal', e);
}

async function supprimerEntree(id: string) {
  const db = await ouvrirBase();
  await db.delete('journal', id);
}

/** Small deterministic generator, so that a failing case can be replayed. */
function aleatoire(graine: number) {
  let x = graine >>> 0 || 1;
  return (n: number) => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) % n;
  };
}

describe('empreinte', () => {
  it('SHA-256 des six champs joints par « | », genèse de 64 zéros', () => {
    expect(GENESE).toBe('0'.repeat(64));
    // Reference value computed outside the application with sha256sum.
    const h = empreinteEntree(
      GENESE,
      '2026-12-01T03:46:41.372Z',
      'docteur',
      'CREATION',
      'patients_dossiers:a',
      'version=1',
    );
    expect(h).toBe('5eb09d708aa13e41dd2c473b6426bc18bc1ed2002d4e7ef2c3f1b70fdba8d461');
  });
});

describe('ajouterJournal / verifierJournal', () => {
  it('journal vide : intact, 0 entrée', async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
  });

  it('la première entrée part de la genèse, la suivante chaîne sur elle', async () => {
    const a = await ajouterJournal('proprietaire', 'INITIALISATION', 'appareil_maitre', 'Mon Entreprise');
    const b = await ajouterJournal('docteur', 'MAJ_PARAMETRES', 'structure', 'Clinique');
    expect(a.hash_precedent).toBe(GENESE);
    expect(a.hash_courant).toBe(
      empreinteEntree(GENESE, a.horodatage, 'proprietaire', 'INITIALISATION', 'appareil_maitre', 'Mon Entreprise'),
    );
    expect(b.hash_precedent).toBe(a.hash_courant);
    expect(await verifierJournal()).toEqual({ intact: true, total: 2 });
  });

  it('horodatages égaux et horloge qui recule : l’ordre d’ajout est gardé', async () => {
    definirHorloge(
      horlogeSequence(
        '2026-01-01T00:00:00.000Z',
        '2026-01-01T00:00:00.000Z',
        '2026-01-01T00:00:00.000Z',
        '2025-12-31T23:00:00.000Z',
      ),
    );
    for (const d of ['un', 'deux', 'trois', 'quatre']) await ajouterJournal('u', 'A', 'c', d);
    expect((await lireJournal()).map((e) => e.details)).toEqual(['un', 'deux', 'trois', 'quatre']);
    expect((await lireJournal()).every((e) => e.horodatage === '2026-01-01T00:00:00.000Z')).toBe(true);
    expect((await lireDernieresEntrees(3)).map((e) => e.details)).toEqual(['quatre', 'trois', 'deux']);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it('des ajouts concurrents ne lisent jamais la même entrée précédente', async () => {
    definirHorloge(() => new Date('2026-01-01T00:00:00.000Z'));
    await Promise.all(Array.from({ length: 25 }, (_, i) => ajouterJournal('u', 'A', 'c', `n=${i}`)));
    const entrees = await lireJournal();
    expect(new Set(entrees.map((e) => e.hash_precedent)).size).toBe(25);
    expect(await verifierJournal()).toEqual({ intact: true, total: 25 });
  });

  it('lireDernieresEntrees : les plus récentes d’abord, 80 par défaut', async () => {
    for (let i = 0; i < 85; i++) await ajouterJournal('u', 'A', 'c', String(i));
    const dernieres = await lireDernieresEntrees();
    expect(dernieres.length).toBe(80);
    expect(dernieres[0]!.details).toBe('84');
    expect(dernieres[79]!.details).toBe('5');
  });
});

describe('falsifications', () => {
  async function journalDe(n: number) {
    for (let i = 0; i < n; i++) await ajouterJournal('u', 'A', `c${i}`, `d${i}`);
    return lireJournal();
  }

  it.each([
    ['details de l’entrée k changés', 2, 2, async (e: EntreeJournal[]) => ecrireEntree({ ...e[2]!, details: 'x' })],
    ['entrée k retirée', 2, 2, async (e: EntreeJournal[]) => supprimerEntree(e[2]!.id)],
    ['première entrée retirée', 0, 0, async (e: EntreeJournal[]) => supprimerEntree(e[0]!.id)],
    [
      'entrée k changée avec sa propre empreinte recalculée',
      1,
      2,
      async (e: EntreeJournal[]) => {
        const f = { ...e[1]!, utilisateur: 'intrus' };
        f.hash_courant = empreinteEntree(f.hash_precedent, f.horodatage, f.utilisateur, f.action, f.cible, f.details);
        await ecrireEntree(f);
      },
    ],
    [
      'entrée insérée au milieu',
      2,
      2,
      async (e: EntreeJournal[]) =>
        ecrireEntree({
          ...e[1]!,
          id: 'insere',
          seq: (e[1]!.seq ?? 0) + 0.5,
          details: 'ajout',
          hash_precedent: e[1]!.hash_courant,
        }),
    ],
  ])('%s → anomalie signalée', async (_cas, _k, index, falsifier) => {
    const entrees = await journalDe(5);
    await falsifier(entrees);
    const r = await verifierJournal();
    expect(r.intact).toBe(false);
    expect(r.anomalieIndex).toBe(index);
  });

  it('une chaîne cassée n’est pas réparée : les ajouts continuent après la dernière entrée', async () => {
    const entrees = await journalDe(3);
    await ecrireEntree({ ...entrees[1]!, details: 'x' });
    const nouvelle = await ajouterJournal('u', 'A', 'c', 'apres');
    expect(nouvelle.hash_precedent).toBe(entrees[2]!.hash_courant);
    expect(await verifierJournal()).toEqual({ intact: false, total: 4, anomalieIndex: 1 });
  });

  it('propriété : ajouts aléatoires puis une seule falsification → anomalie à son index', async () => {
    const champs = ['utilisateur', 'action', 'cible', 'details', 'hash_precedent', 'hash_courant'] as const;
    for (let graine = 1; graine <= 30; graine++) {
      const hasard = aleatoire(graine * 7919);
      const n = 1 + hasard(12);
      let t = Date.UTC(2026, 0, 1);
      const entrees: EntreeJournal[] = [];
      for (let i = 0; i < n; i++) {
        t += hasard(3) - 1; // equal, forward and backward instants, clamped as the store does
        const precedent = entrees.at(-1)?.hash_courant ?? GENESE;
        const instant = new Date(t).toISOString();
        const horodatage =
          entrees.length && entrees.at(-1)!.horodatage > instant ? entrees.at(-1)!.horodatage : instant;
        const utilisateur = `u${hasard(3)}`;
        const details = `d${hasard(1000)}`;
        entrees.push({
          id: String(i),
          horodatage,
          utilisateur,
          action: 'A',
          cible: 'c',
          details,
          hash_precedent: precedent,
          hash_courant: empreinteEntree(precedent, horodatage, utilisateur, 'A', 'c', details),
          seq: i,
        });
      }
      expect(verifierChaine(entrees)).toEqual({ intact: true, total: n });
      const k = hasard(n);
      const champ = champs[hasard(champs.length)]!;
      const falsifiee = entrees.map((e, i) => (i === k ? { ...e, [champ]: `${e[champ]}!` } : e));
      expect(verifierChaine(falsifiee), `graine ${graine}, k=${k}, ${champ}`).toEqual({
        intact: false,
        total: n,
        anomalieIndex: k,
      });
    }
  });

  it('propriété sur la base : ajouts à horloge aléatoire puis falsification des details', async () => {
    for (let graine = 1; graine <= 8; graine++) {
      await baseVierge();
      const hasard = aleatoire(graine * 104729);
      let t = Date.UTC(2026, 0, 1);
      definirHorloge(() => new Date((t += hasard(3) - 1)));
      const n = 2 + hasard(10);
      for (let i = 0; i < n; i++) await ajouterJournal(`u${hasard(3)}`, 'A', 'c', `d${i}`);
      const entrees = await lireJournal();
      expect(entrees.map((e) => e.details)).toEqual(Array.from({ length: n }, (_, i) => `d${i}`));
      const k = hasard(n);
      await ecrireEntree({ ...entrees[k]!, details: 'falsifié' });
      expect(await verifierJournal()).toEqual({ intact: false, total: n, anomalieIndex: k });
    }
  });
});
