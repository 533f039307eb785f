import { describe, expect, it } from 'vitest';
describe('environnement de test', () => {
  it('fournit IndexedDB', () => { expect(typeof indexedDB).toBe('object'); });
});
