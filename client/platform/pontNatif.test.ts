import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoquerNatif, pontNatifDisponible } from './pontNatif';

afterEach(() => vi.unstubAllGlobals());

describe('pont natif', () => {
  it('absent hors de la fenêtre de bureau : indisponible et tout appel rejette', async () => {
    expect(pontNatifDisponible()).toBe(false);
    await expect(invoquerNatif('etat_serveur_wifi')).rejects.toThrow(Error);
  });

  it('un objet sans invoquer n’est pas un pont', () => {
    vi.stubGlobal('__KORVAL_NATIF__', { autre: () => 1 });
    expect(pontNatifDisponible()).toBe(false);
  });

  it('transmet le nom et les arguments nommés, {} par défaut, et rend le résultat', async () => {
    const invoquer = vi.fn(async (nom: string) => (nom === 'etat_serveur_wifi' ? '{"actif":false}' : null));
    vi.stubGlobal('__KORVAL_NATIF__', { invoquer });
    expect(pontNatifDisponible()).toBe(true);
    expect(await invoquerNatif<string>('etat_serveur_wifi')).toBe('{"actif":false}');
    expect(await invoquerNatif('revoquer_session_wifi', { token: 'abc' })).toBeNull();
    expect(invoquer.mock.calls).toEqual([
      ['etat_serveur_wifi', {}],
      ['revoquer_session_wifi', { token: 'abc' }],
    ]);
  });

  it.each([
    ['une Error', new Error('Caractère base64 invalide')],
    ['un texte', 'Caractère base64 invalide'],
  ])('un refus reçu comme %s devient une Error au texte français', async (_cas, refus) => {
    vi.stubGlobal('__KORVAL_NATIF__', { invoquer: () => Promise.reject(refus) });
    const erreur = await invoquerNatif('enregistrer_fichier_local', {}).catch((e: unknown) => e);
    expect(erreur).toBeInstanceOf(Error);
    expect((erreur as Error).message).toBe('Caractère base64 invalide');
  });
});
