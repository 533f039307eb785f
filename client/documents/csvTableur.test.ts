// The exported file in a real spreadsheet (LibreOffice, headless) and back into the store:
// accents and ";" survive, formulas stay text, and importing the export into the same module
// finds its own records again instead of doubling them silently.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import { enregistrerFiche, lireFiches } from '../store';
import { baseVierge } from '../store/baseDeTest';
import { decouperLigneCsv, enregistrerFichesCsv, lireImportCsv, texteCsv } from './csv';
import { bilanImportCsv, fichesAImporter, numerosPresents } from './csvDoublons';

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
  {
    numero_recu: 'REC-2026-0003',
    date_facture: '03/12/2026',
    patient_nom: '=HYPERLINK("http://exemple.invalid";"Cliquez ici")',
    acte_facture: '+242 06 555 01 02',
    montant_total: 1000,
    montant_verse: 0,
    mode_reglement: '@SOMME(A1:A2)',
    statut: 'En attente',
    observations: '-1+1',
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
    expect(lignes).toHaveLength(4);
    const parLibelle = (i: number) => Object.fromEntries(lignes[0]!.map((l, j) => [l, lignes[i]![j]]));
    expect(parLibelle(1)).toMatchObject({
      Patient: 'Aïcha N’Goma',
      'Acte ou soin facturé': 'Pansement ; soins « urgents » & suivi',
      'Montant total': '45000',
      'Montant encaissé': '12500.5',
      Observations: 'Dit "merci" <b>',
    });
    expect(parLibelle(2)).toMatchObject({ Patient: 'Élodie Mâkosso', 'Acte ou soin facturé': 'Échographie' });
    // Shown as typed, apostrophe included: nothing was run as a formula.
    expect(parLibelle(3)).toMatchObject({
      Patient: '\'=HYPERLINK("http://exemple.invalid";"Cliquez ici")',
      'Acte ou soin facturé': "'+242 06 555 01 02",
      'Mode de règlement': "'@SOMME(A1:A2)",
      Observations: "'-1+1",
    });
  }, 300000);

  it('réimporter l’export : les numéros présents sont comptés, ignorés ou repris sous un nouveau numéro', async () => {
    for (const f of FACTURES) await enregistrerFiche(caisse.table, f, 'proprietaire');
    const avant = await lireFiches(caisse.table);
    const fichier = new Blob([new TextEncoder().encode(texteCsv(caisse, avant)) as BlobPart]);
    const lu = await lireImportCsv(caisse, fichier, { peutEcrire: true });
    if (!lu.ok) throw new Error(lu.message);
    const presents = numerosPresents(caisse, avant);
    expect(bilanImportCsv(caisse, lu.fiches, presents)).toEqual({
      lignes: 3,
      doublons: 3,
      libelleNumero: 'N° reçu / facture',
    });
    expect(fichesAImporter(caisse, lu.fiches, presents, 'ignorer')).toEqual([]);

    const nouvelles = fichesAImporter(caisse, lu.fiches, presents, 'nouvelles');
    const r = await enregistrerFichesCsv(nouvelles, {
      enregistrer: async (f) => !!(await enregistrerFiche(caisse.table, f, 'proprietaire')).id,
    });
    expect(r.message).toBe('3 ligne(s) importée(s) depuis le fichier CSV.');
    const apres = await lireFiches(caisse.table);
    expect(apres).toHaveLength(6);
    expect(new Set(apres.map((f) => f.numero_recu)).size).toBe(6);
    const copies = apres.filter((f) => !avant.some((a) => a.id === f.id));
    expect(copies.map((f) => f.patient_nom).sort()).toEqual(FACTURES.map((f) => f.patient_nom).sort());
    expect(copies.find((f) => f.acte_facture === FACTURES[0]!.acte_facture)).toMatchObject({
      montant_verse: 12500.5,
      reste_a_payer: 32499.5,
      version_enregistrement: 1,
    });
  });
});
