import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

/** A Storage whose writes fail (quota, private mode) or whose every call fails. */
function stockageDefaillant(tout: boolean): Storage {
  const m = new Map<string, string>();
  const refus = () => {
    throw new DOMException('refusé', 'QuotaExceededError');
  };
  return {
    getItem: (k: string) => (tout ? refus() : (m.get(k) ?? null)),
    setItem: refus,
    removeItem: (k: string) => (tout ? refus() : void m.delete(k)),
    clear: () => m.clear(),
    key: () => null,
    get length() {
      return m.size;
    },
  } as Storage;
}

describe('stockages', () => {
  it.each([
    ['absent', undefined],
    ['qui refuse les écritures', stockageDefaillant(false)],
    ['qui refuse tout', stockageDefaillant(true)],
  ])('stockage de session %s : aucune erreur, la valeur vit en mémoire', async (_cas, stockage) => {
    vi.stubGlobal('sessionStorage', stockage);
    const { stockageSession } = await import('./stockage');
    expect(stockageSession.lire('korval-session-uid')).toBeNull();
    stockageSession.ecrire('korval-session-uid', 'abc');
    expect(stockageSession.lire('korval-session-uid')).toBe('abc');
    stockageSession.supprimer('korval-session-uid');
    expect(stockageSession.lire('korval-session-uid')).toBeNull();
  });
});
