import { afterEach, describe, expect, it, vi } from 'vitest';
import { demanderStockagePersistant, oublierDemandePersistance } from './stockagePersistant';

afterEach(() => {
  vi.unstubAllGlobals();
  oublierDemandePersistance();
});

function navigateur(persisted: boolean | Error, persist: boolean | Error) {
  const reponse = (v: boolean | Error) => vi.fn(() => (v instanceof Error ? Promise.reject(v) : Promise.resolve(v)));
  const storage = { persisted: reponse(persisted), persist: reponse(persist) };
  vi.stubGlobal('navigator', { storage });
  return storage;
}

describe('stockage persistant', () => {
  it.each([
    ['déjà accordé, sans redemander', true, false, 'accordee', 0],
    ['accordé à la demande', false, true, 'accordee', 1],
    ['refusé par le navigateur', false, false, 'refusee', 1],
    ['une erreur du navigateur compte comme un refus', false, new Error('x'), 'refusee', 1],
  ] as const)('%s', async (_cas, persisted, persist, attendu, demandes) => {
    vi.stubGlobal('isSecureContext', true);
    const s = navigateur(persisted, persist);
    expect(await demanderStockagePersistant()).toBe(attendu);
    expect(await demanderStockagePersistant()).toBe(attendu);
    expect(s.persist).toHaveBeenCalledTimes(demandes);
  });

  it.each([
    ['hors contexte sécurisé (téléphone en Wi-Fi)', false, true],
    ['navigateur sans navigator.storage.persist', true, false],
  ])('%s : indisponible, rien n’est demandé', async (_cas, securise, avecApi) => {
    vi.stubGlobal('isSecureContext', securise);
    const s = navigateur(false, true);
    if (!avecApi) vi.stubGlobal('navigator', {});
    expect(await demanderStockagePersistant()).toBe('indisponible');
    expect(s.persist).not.toHaveBeenCalled();
  });
});
