import { afterEach, describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import { depotPrincipal, enregistrerFiche, fermerBase, lireFiches, NOM_BASE } from '../store';
import { ecrireBrut, lireBrut } from '../store/baseDeTest';
import { noterEvaluation, questionsEvaluation, type ResultatFormation } from './evaluation';
import { compterFichesFormation, ecrireResultat, lireProgression, TABLE_FORMATION } from './progression';

afterEach(async () => {
  await fermerBase();
  await new Promise<void>((ok, ko) => {
    const r = indexedDB.deleteDatabase(NOM_BASE);
    r.onsuccess = () => ok();
    r.onerror = () => ko(r.error);
  });
});

const ligne = (apprenant: string, moduleId: string, note: number): ResultatFormation => ({
  id: `${apprenant}::${moduleId}`,
  apprenant_id: apprenant,
  module_id: moduleId,
  etat: note >= 14 ? 'reussi' : 'en_cours',
  note,
  reference: `CERT-SNT-${moduleId.toUpperCase()}-0001`,
});

describe('progression', () => {
  it('ne lit que les lignes de l’apprenant, par module', async () => {
    await ecrireResultat({
      ...ligne('Awa Ngoma', 'module1', 16),
      date_reussite: '01/02/2026',
      date_delivrance: '01/02/2026',
    });
    await ecrireResultat(ligne('Awa Ngoma', 'module2', 8));
    await ecrireResultat(ligne('Paul Oba', 'module1', 20));
    // Rows another version or a damaged copy could hold: no module id, wrong member types.
    await ecrireBrut(
      TABLE_FORMATION,
      { id: 'Awa Ngoma::x', apprenant_id: 'Awa Ngoma', module_id: 3, note: 20 },
      { id: 'Awa Ngoma::module3', apprenant_id: 'Awa Ngoma', module_id: 'module3', note: '20', reference: 7 },
    );

    const p = await lireProgression('Awa Ngoma');
    expect([...p.keys()].sort()).toEqual(['module1', 'module2', 'module3']);
    expect(p.get('module1')).toEqual({
      note: 16,
      date_reussite: '01/02/2026',
      date_delivrance: '01/02/2026',
      reference: 'CERT-SNT-MODULE1-0001',
    });
    expect(p.get('module2')).toEqual({ note: 8, reference: 'CERT-SNT-MODULE2-0001' });
    expect(p.get('module3')).toEqual({});
    expect((await lireProgression('Paul Oba')).get('module1')?.note).toBe(20);
    expect((await lireProgression('Inconnu')).size).toBe(0);
  });

  it('deux comptes du même nom complet partagent une ligne ; une note plus basse ne descend pas', async () => {
    const m = moduleParId('module1');
    const toutes = Object.fromEntries(questionsEvaluation(m).map((q) => [q.id, q.correcte]));
    const deux = Object.fromEntries(
      questionsEvaluation(m).map((q, i) => [q.id, i < 2 ? q.correcte : (q.correcte + 1) % 3]),
    );
    const premier = noterEvaluation(m, toutes, 'Awa Ngoma', undefined, new Date(2026, 0, 5));
    if (!premier.ok) throw new Error(premier.message);
    await ecrireResultat(premier.ligne);
    // The second account of the same name starts from the stored row.
    const stocke = (await lireProgression('Awa Ngoma')).get('module1');
    const second = noterEvaluation(m, deux, 'Awa Ngoma', stocke, new Date(2026, 5, 9));
    if (!second.ok) throw new Error(second.message);
    await ecrireResultat(second.ligne);

    const lignes = (await lireBrut(TABLE_FORMATION)) as ResultatFormation[];
    expect(lignes).toHaveLength(1);
    expect(lignes[0]).toMatchObject({
      id: 'Awa Ngoma::module1',
      etat: 'reussi',
      note: 20,
      date_reussite: '05/01/2026',
      reference: premier.ligne.reference,
    });
  });
});

describe('fiches d’entraînement', () => {
  it('comptées par module pour l’écran de formation ; le tableau de bord compte les autres', async () => {
    const patients = moduleParId('module1').table;
    await enregistrerFiche(patients, { nom_complet: 'Réel' }, 'u');
    await enregistrerFiche(patients, { nom_complet: 'Fictif 1' }, 'u', true);
    await enregistrerFiche(patients, { nom_complet: 'Fictif 2' }, 'u', true);
    await enregistrerFiche(moduleParId('module4').table, { designation: 'Fictif' }, 'u', true);

    expect(await compterFichesFormation()).toEqual({ module1: 2, module2: 0, module3: 0, module4: 1, module5: 0 });
    // The dashboard's count path leaves them out; the store's whole-table read keeps them all.
    expect(await depotPrincipal.compter()).toEqual({
      ok: true,
      compteurs: { module1: 1, module2: 0, module3: 0, module4: 0, module5: 0 },
    });
    expect(await lireFiches(patients)).toHaveLength(3);
  });
});
