// The exported file in a real spreadsheet (LibreOffice, headless) and back into the store:
// accents and ";" survive, and importing the export into the same module doubles its records.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import { enregistrerFiche, lireFiches } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { decouperLigneCsv, importerCsv, texteCsv } from './csv';

const caisse = moduleParId('module5');
const FACTURES = [
  {
    numero_recu: 'REC-2026-0001',
    date_facture: '01/12/2026',
    patient_nom: 'Aïcha N’Goma',
    acte_facture: 'Pansement ; soins « urgents » & suivi',
    montant_total: 45000,
    montant_verse: 12500.5,
    mode_reglement: 'Espèces',
    statut: 'Payée',
    observations: 'Dit "merci" <b>',
  },
  {
    numero_recu: 'REC-2026-0002',
    date_facture: '02/12/2026',
    patient_nom: 'Élodie Mâkosso',
    acte_facture: 'Échographie',
    montant_total: 30000,
    montant_verse: 0,
    mode_reglement: 'MTN Mobile Money',
    statut: 'En attente',
    observations: '',
  },
];

beforeEach(baseVierge);

describe('CSV et tableur', () => {
  it('LibreOffice lit l’export avec les accents, les « ; » et les guillemets intacts', () => {
    const dossier = mkdtempSync(join(tmpdir(), 'korval-csv-'));
    const source = join(dossier, 'module5-01-12-2026.csv');
    writeFileSync(source, texteCsv(caisse, FACTURES), 'utf8');
    mkdirSync(join(dossier, 'sortie'));
    // Read as ";"-separated UTF-8 (what a French spreadsheet does), written back tab-separated.
    execFileSync(
      'soffice',
      [
        `-env:UserInstallation=file://${join(dossier, 'profil')}`,
        '--headless',
        '--norestore',
        '--infilter=CSV:59,34,76,1',
        '--convert-to',
        'csv:Text - txt - csv (StarCalc):9,34,76,1',
        '--outdir',
        join(dossier, 'sortie'),
        source,
      ],
      { stdio: 'ignore', timeout: 240000, env: { ...process.env, SAL_USE_VCLPLUGIN: 'svp' } },
    );
    const lignes = readFileSync(join(dossier, 'sortie', 'module5-01-12-2026.csv'), 'utf8')
      .split(/\r?\n/)
      .filter(Boolean)
      .map((l) => decouperLigneCsv(l, '\t'));
    expect(lignes[0]).toEqual(caisse.champs.map((c) => c.libelle));
    expect(lignes).toHaveLength(3);
    const parLibelle = (i: number) => Object.fromEntries(lignes[0]!.map((l, j) => [l, lignes[i]![j]]));
    expect(parLibelle(1)).toMatchObject({
      Patient: 'Aïcha N’Goma',
      'Acte ou soin facturé': 'Pansement ; soins « urgents » & suivi',
      'Montant total': '45000',
      'Montant encaissé': '12500.5',
      Observations: 'Dit "merci" <b>',
    });
    expect(parLibelle(2)).toMatchObject({ Patient: 'Élodie Mâkosso', 'Acte ou soin facturé': 'Échographie' });
  }, 300000);

  it('réimporter l’export dans le même module double les fiches', async () => {
    for (const f of FACTURES) await enregistrerFiche(caisse.table, f, 'proprietaire');
    const avant = await lireFiches(caisse.table);
    const fichier = new Blob([new TextEncoder().encode(texteCsv(caisse, avant)) as BlobPart]);
    const r = await importerCsv(caisse, fichier, {
      peutEcrire: true,
      enregistrer: async (f) => !!(await enregistrerFiche(caisse.table, f, 'proprietaire')).id,
    });
    expect(r.message).toBe('2 ligne(s) importée(s) depuis le fichier CSV.');
    const apres = await lireFiches(caisse.table);
    expect(apres).toHaveLength(4);
    expect(new Set(apres.map((f) => f.id)).size).toBe(4);
    const copies = apres.filter((f) => !avant.some((a) => a.id === f.id));
    expect(copies.map((f) => f.acte_facture).sort()).toEqual(FACTURES.map((f) => f.acte_facture).sort());
    expect(copies.find((f) => f.numero_recu === 'REC-2026-0001')).toMatchObject({
      montant_verse: 12500.5,
      reste_a_payer: 32499.5,
      version_enregistrement: 1,
    });
  });
});
