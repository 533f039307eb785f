import { afterEach, describe, expect, it } from 'vitest';
import { ouvrirCanalDiscret, PRESENCE, type Canal } from './canal';

const NOM = 'korval-essai-canal';
const ouverts: { fermer(): void }[] = [];
afterEach(() => ouverts.splice(0).forEach((c) => c.fermer()));

/** A page's discreet channel and every message its listener was given. */
function page(): { canal: Canal; recus: unknown[]; attendre(n: number): Promise<void> } {
  const recus: unknown[] = [];
  const attentes: (() => void)[] = [];
  const canal = ouvrirCanalDiscret(NOM, (m) => {
    recus.push(m);
    attentes.splice(0).forEach((f) => f());
  });
  ouverts.push(canal);
  const attendre = async (n: number) => {
    while (recus.length < n) await new Promise<void>((ok) => attentes.push(ok));
  };
  return { canal, recus, attendre };
}

/** A bare channel of the same name: what any other code of the origin sees. */
function observateur(): { recus: unknown[]; attendre(n: number): Promise<void>; poster(m: unknown): void } {
  const recus: unknown[] = [];
  const brut = new BroadcastChannel(NOM);
  (brut as unknown as { unref?: () => void }).unref?.();
  ouverts.push({ fermer: () => brut.close() });
  const attentes: (() => void)[] = [];
  brut.onmessage = (e) => {
    recus.push(e.data);
    attentes.splice(0).forEach((f) => f());
  };
  return {
    recus,
    poster: (m) => brut.postMessage(m),
    attendre: async (n) => {
      while (recus.length < n) await new Promise<void>((ok) => attentes.push(ok));
    },
  };
}

describe('canal discret', () => {
  it('seule, une page ne publie rien ; ce qu’elle a retenu part une fois par message distinct quand une autre se montre', async () => {
    const temoin = observateur();
    const a = page();
    await temoin.attendre(1);
    a.canal.publier({ table: 't1' });
    a.canal.publier({ table: 't2' });
    a.canal.publier({ table: 't1' });
    // Had A sent at once, its messages would reach the witness before the probe's.
    const sonde = observateur();
    sonde.poster({ table: 'sonde' });
    await temoin.attendre(4);
    expect(temoin.recus).toEqual([{ [PRESENCE]: 'bonjour' }, { table: 'sonde' }, { table: 't1' }, { table: 't2' }]);
    await a.attendre(1);
    expect(a.recus).toEqual([{ table: 'sonde' }]);
  });

  it('deux pages se découvrent quel que soit l’ordre d’ouverture, sans voir les messages de présence', async () => {
    const a = page();
    a.canal.publier({ table: 'avant' });
    const b = page();
    await b.attendre(1);
    expect(b.recus).toEqual([{ table: 'avant' }]);
    b.canal.publier({ table: 'de-b' });
    await a.attendre(1);
    a.canal.publier({ table: 'de-a' });
    await b.attendre(2);
    expect(a.recus).toEqual([{ table: 'de-b' }]);
    expect(b.recus).toEqual([{ table: 'avant' }, { table: 'de-a' }]);
  });
});
