// The DHIS2 mapping file and the data value set: a good mapping gives exactly the mapped
// figures in DHIS2's shape; a mapping with any fault is refused whole with a French reason.
import { describe, expect, it } from 'vitest';
import {
  construireJeuValeurs,
  estUidDhis2,
  FORMAT_CORRESPONDANCE,
  lireCorrespondance,
  nomFichierDhis2,
  verifierCorrespondance,
  type CorrespondanceDhis2,
} from './dhis2';
import { listeIndicateurs } from './indicateursRapport';
import { AUJOURDHUI, CLINIQUE, DECEMBRE } from './rapportDeTest';
import { calculerRapportMensuel } from './rapportMensuel';

const fichier = (indicateurs: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  format: FORMAT_CORRESPONDANCE,
  version: 1,
  dataSet: 'BfMAe6Itzgt',
  orgUnit: 'DiszpKrYNg8',
  indicateurs,
  ...extra,
});

const CORRESPONDANCE = fichier({
  consultations_total: { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0' },
  consultations_moins_1_an_feminin: { dataElement: 'Dc2ParAgeSx', categoryOptionCombo: 'Coc1AnFemin' },
  patients_nouveaux: { dataElement: 'Dc3Nouveaux', categoryOptionCombo: 'HllvX50cXC0' },
  encaissements_especes: { dataElement: 'Dc4Especes1', categoryOptionCombo: 'HllvX50cXC0' },
  stock_perimes: { dataElement: 'Dc5Perimes1', categoryOptionCombo: 'HllvX50cXC0' },
  'diagnostic:paludisme simple': { dataElement: 'Dc6Palu0001', categoryOptionCombo: 'HllvX50cXC0' },
  'diagnostic:Rougeole': { dataElement: 'Dc7Rougeole', categoryOptionCombo: 'HllvX50cXC0' },
});

const rapport = () => calculerRapportMensuel(CLINIQUE, DECEMBRE, AUJOURDHUI);

function correspondanceValide(): CorrespondanceDhis2 {
  const r = verifierCorrespondance(CORRESPONDANCE);
  if (!r.ok) throw new Error(r.erreurs.join(' '));
  return r.correspondance;
}

describe('jeu de valeurs DHIS2', () => {
  it('porte la période AAAAMM, les identifiants et une valeur texte par indicateur relié', () => {
    const { jeu, nonRelies } = construireJeuValeurs(rapport(), correspondanceValide());
    expect(Object.keys(jeu).sort()).toEqual(['dataSet', 'dataValues', 'orgUnit', 'period']);
    expect(jeu).toMatchObject({ dataSet: 'BfMAe6Itzgt', period: '202612', orgUnit: 'DiszpKrYNg8' });
    expect(jeu.dataValues).toEqual([
      { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0', value: '6' },
      { dataElement: 'Dc2ParAgeSx', categoryOptionCombo: 'Coc1AnFemin', value: '1' },
      { dataElement: 'Dc3Nouveaux', categoryOptionCombo: 'HllvX50cXC0', value: '3' },
      { dataElement: 'Dc4Especes1', categoryOptionCombo: 'HllvX50cXC0', value: '50000' },
      { dataElement: 'Dc5Perimes1', categoryOptionCombo: 'HllvX50cXC0', value: '1' },
      { dataElement: 'Dc6Palu0001', categoryOptionCombo: 'HllvX50cXC0', value: '3' },
      { dataElement: 'Dc7Rougeole', categoryOptionCombo: 'HllvX50cXC0', value: '0' },
    ]);
    for (const v of jeu.dataValues) expect(estUidDhis2(v.dataElement) && estUidDhis2(v.categoryOptionCombo)).toBe(true);
    expect(nonRelies).toContain('patients_revus');
    expect(nonRelies).not.toContain('consultations_total');
    expect(nonRelies).toHaveLength(listeIndicateurs().length - 5);
    expect(nomFichierDhis2(rapport())).toBe('dhis2-202612.json');
  });

  it('relit un fichier JSON (avec BOM) identique à la correspondance vérifiée', () => {
    const r = lireCorrespondance(`\uFEFF${JSON.stringify(CORRESPONDANCE)}`);
    expect(r).toEqual({ ok: true, correspondance: correspondanceValide() });
  });
});

describe('correspondance refusée', () => {
  it.each<[string, unknown, string[]]>([
    [
      'indicateur inconnu',
      fichier({ consultations_inventees: { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0' } }),
      ['Indicateur inconnu : « consultations_inventees ».'],
    ],
    [
      'identifiants mal formés',
      fichier(
        { patients_revus: { dataElement: '1c1Consults', categoryOptionCombo: 'court' } },
        { dataSet: 'BfMAe6Itzg', orgUnit: 'Diszp-rYNg8' },
      ),
      [
        'Identifiant du jeu de données (dataSet) invalide : « BfMAe6Itzg » (11 lettres ou chiffres, le premier une lettre).',
        "Identifiant de l'unité d'organisation (orgUnit) invalide : « Diszp-rYNg8 » (11 lettres ou chiffres, le premier une lettre).",
        'Indicateur « patients_revus » : élément de données invalide « 1c1Consults » (11 lettres ou chiffres, le premier une lettre).',
        'Indicateur « patients_revus » : combinaison de catégories invalide « court » (11 lettres ou chiffres, le premier une lettre).',
      ],
    ],
    [
      'deux indicateurs dans la même case',
      fichier({
        rdv_honores: { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0' },
        rdv_manques: { dataElement: 'Dc1Consults', categoryOptionCombo: 'HllvX50cXC0' },
      }),
      ['Les indicateurs « rdv_honores » et « rdv_manques » visent la même case DHIS2 (Dc1Consults.HllvX50cXC0).'],
    ],
    [
      'autre format',
      { ...CORRESPONDANCE, format: 'autre' },
      [
        `Ce fichier n'est pas une correspondance DHIS2 de KORVAL (attendu : "format": "${FORMAT_CORRESPONDANCE}", "version": 1).`,
      ],
    ],
    ['tableau JSON', [], ['Le fichier de correspondance DHIS2 doit contenir un objet JSON.']],
  ])('%s', (_, valeur, erreurs) => {
    expect(verifierCorrespondance(valeur)).toEqual({ ok: false, erreurs });
  });

  it('refuse un texte qui n’est pas du JSON', () => {
    expect(lireCorrespondance('{ "dataSet": ')).toEqual({
      ok: false,
      erreurs: ["Ce fichier n'est pas un JSON lisible : aucune correspondance DHIS2 n'a été importée."],
    });
  });

  it('résume au-delà de huit erreurs', () => {
    const indicateurs = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`inconnu_${i}`, {}]));
    const r = verifierCorrespondance(fichier(indicateurs));
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.erreurs.at(-1)).toBe('… et 4 autre(s) erreur(s).');
  });
});
