import { describe, expect, it } from 'vitest';
import { stockageLocal } from '../../platform/stockage';
import { cleBrouillon, ecrireBrouillon, fusionnerBrouillon, lireBrouillon } from './brouillon';

describe('brouillons', () => {
  const defauts = { numero: 'DOS-1', nom: '', statut: 'Actif' };
  it.each([
    ['aucun brouillon', null, defauts],
    [
      'valeurs saisies gardées, vides remplacées',
      { numero: '', nom: 'Awa', statut: '  ' },
      { numero: 'DOS-1', nom: 'Awa', statut: 'Actif' },
    ],
    ['champs système et objets ignorés', { nom: { x: 1 }, id: 'x', op_uuid: 'y', version_enregistrement: 9 }, defauts],
  ])('%s', (_nom, brouillon, attendu) => expect(fusionnerBrouillon(defauts, brouillon)).toEqual(attendu));

  it('clé par module et par mode, brouillon illisible ignoré', () => {
    expect([cleBrouillon('module2', false), cleBrouillon('module2', true)]).toEqual([
      'korval-draft-module2-op',
      'korval-draft-module2-form',
    ]);
    ecrireBrouillon('module2', false, { nom: 'Awa' });
    expect(lireBrouillon('module2', false)).toEqual({ nom: 'Awa' });
    stockageLocal.ecrire(cleBrouillon('module2', true), '{pas du json');
    expect(lireBrouillon('module2', true)).toBeNull();
    stockageLocal.ecrire(cleBrouillon('module2', true), '[1,2]');
    expect(lireBrouillon('module2', true)).toBeNull();
  });
});
