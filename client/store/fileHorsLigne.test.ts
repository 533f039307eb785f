import { beforeEach, describe, expect, it } from 'vitest';
import { fileVierge } from './fileDeTest';
import { lireFileHorsLigne, mettreEnFile, noterRefus, reprendreEnFile, retirerDeFile } from './fileHorsLigne';

const resume = async () =>
  (await lireFileHorsLigne()).map((e) => `${e.op_uuid}:${String(e.changement)}${e.refus ? '!' : ''}`);

beforeEach(fileVierge);

describe('file hors ligne du store', () => {
  it('un op_uuid déjà en file remplace l’entrée et passe à la fin', async () => {
    await mettreEnFile('a', 1);
    await mettreEnFile('b', 2);
    await mettreEnFile('a', 3);
    expect(await resume()).toEqual(['b:2', 'a:3']);
  });

  it('ajouts simultanés : chacun garde le sien', async () => {
    await Promise.all(Array.from({ length: 24 }, (_, i) => mettreEnFile(`op${i}`, i)));
    expect((await lireFileHorsLigne()).map((e) => e.changement)).toEqual(Array.from({ length: 24 }, (_, i) => i));
  });

  it('reprise : dans l’ordre, sans doubler un op_uuid déjà là ; refus noté puis levé ; retrait', async () => {
    await mettreEnFile('b', 'déjà');
    await reprendreEnFile([
      { op_uuid: 'a', changement: 1 },
      { op_uuid: 'b', changement: 2 },
      { op_uuid: 'c', changement: 3 },
    ]);
    expect(await resume()).toEqual(['b:déjà', 'a:1', 'c:3']);
    const [, a] = await lireFileHorsLigne();
    await noterRefus(a!.rang, 'Refusé.');
    expect(await resume()).toEqual(['b:déjà', 'a:1!', 'c:3']);
    await noterRefus(a!.rang, null);
    await retirerDeFile([a!.rang, 999]);
    expect(await resume()).toEqual(['b:déjà', 'c:3']);
  });
});
