// CSV export and import: the exact file form, the field parser, number reading, heading
// matching, generated and computed fields, and every bad file saving nothing it cannot explain.
import { describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import type { Fiche } from '../model/types';
import {
  MAX_LIGNES_IMPORT_CSV,
  MSG_CSV_ILLISIBLE,
  MSG_CSV_VIDE,
  MSG_ROLE_LECTEUR_CSV,
  analyserCsv,
  citerChampCsv,
  decouperLigneCsv,
  exporterCsv,
  importerCsv,
  lireNombreCsv,
  msgCsvGuillemets,
  msgCsvSeparateurs,
  msgCsvTropGrand,
  nomFichierCsv,
  texteCsv,
} from './csv';

const patients = moduleParId('module1');
const pharmacie = moduleParId('module4');
const caisse = moduleParId('module5');
const octets = (t: string) => new TextEncoder().encode(t);
const MAINTENANT = new Date(2026, 11, 1, 10, 0, 0, 0);

function importer(
  module = patients,
  texte: string | Uint8Array,
  enregistrer = async (_: Fiche) => true,
  peutEcrire = true,
) {
  const donnees = typeof texte === 'string' ? octets(texte) : texte;
  return importerCsv(module, new Blob([donnees as BlobPart]), {
    peutEcrire,
    enregistrer,
    respirer: async () => {},
    maintenant: MAINTENANT,
  });
}

describe('export CSV', () => {
  it('BOM, CRLF sans fin de ligne finale, libellés, valeurs brutes, guillemets seulement si nécessaire', () => {
    const t = texteCsv(caisse, [
      { numero_recu: 'REC-1', patient_nom: 'A; "B"', montant_total: 45000, montant_verse: 10.5, acte_facture: 'x\ny' },
    ]);
    expect(
      t.startsWith(
        '\uFEFFN° reçu / facture;Date;Patient;Acte ou soin facturé;Montant total;Montant encaissé;Reste à payer;',
      ),
    ).toBe(true);
    expect(t.split('\r\n')[1]).toBe('REC-1;;"A; ""B""";"x\ny";45000;10.5;;;;');
    expect(t.endsWith('\r\n')).toBe(false);
  });

  it.each([
    ['simple', 'simple'],
    ['a;b', '"a;b"'],
    ['dit "oui"', '"dit ""oui"""'],
    ['ligne\r\n2', '"ligne\r\n2"'],
    ['a,b', '"a,b"'],
    [' espace ', '" espace "'],
    [0, '0'],
    [undefined, ''],
    // Anything a spreadsheet would run is written as text.
    ['=HYPERLINK("http://x";"clic")', '"\'=HYPERLINK(""http://x"";""clic"")"'],
    ['+242 06 555 01 02', "'+242 06 555 01 02"],
    [-3, "'-3"],
    ['@SOMME(A1)', "'@SOMME(A1)"],
    ['\tx', "'\tx"],
    ['\rx', '"\'\rx"'],
    ["'=déjà", "''=déjà"],
    ["l'apostrophe", "l'apostrophe"],
  ])('citerChampCsv(%j) → %j', (v, attendu) => expect(citerChampCsv(v)).toBe(attendu));

  it('fichier « moduleX-JJ-MM-AAAA.csv », type text/csv, message avec le nombre de lignes ; liste vide : rien', async () => {
    const recu: unknown[] = [];
    const r = await exporterCsv(
      patients,
      [{ nom_complet: 'Élodie' }],
      async (...a) => (recu.push(a), { ok: true, chemin: 'x', message: 'Fichier « x » téléchargé.' }),
      MAINTENANT,
    );
    expect(r).toEqual({ ok: true, message: '1 ligne(s) CSV exportée(s). Fichier « x » téléchargé.' });
    expect(recu[0]).toEqual(['module1-01-12-2026.csv', 'text/csv;charset=utf-8', expect.any(String), false]);
    const texte = new TextDecoder().decode(Uint8Array.from(atob((recu[0] as string[])[2]!), (c) => c.charCodeAt(0)));
    expect(texte).toContain('Élodie');
    expect(await exporterCsv(patients, [], async () => ({ ok: true, message: '' }))).toBeNull();
    const echec = await exporterCsv(patients, [{}], async () => ({
      ok: false,
      message: 'Échec du téléchargement : x',
    }));
    expect(echec!.message).toBe('Échec du téléchargement : x');
    expect(nomFichierCsv('module3', new Date(2026, 0, 5))).toBe('module3-05-01-2026.csv');
  });
});

describe('lecture CSV', () => {
  it.each([
    ['a;b;c', ';', ['a', 'b', 'c']],
    [' a ; "b;c" ;d', ';', ['a', 'b;c', 'd']],
    ['"dit ""oui""";x', ';', ['dit "oui"', 'x']],
    ['ab"c;d"e;f', ';', ['abc;de', 'f']],
    ['a,b;c', ',', ['a', 'b;c']],
    ['a;', ';', ['a', '']],
    ['', ';', ['']],
  ])('decouperLigneCsv(%j, %j)', (l, s, attendu) => expect(decouperLigneCsv(l, s)).toEqual(attendu));

  it.each([
    ['12 500,75', 12500.75],
    ['12\u00a0500', 12500],
    ['1\u202f000', 1000],
    ['1,250.75', 0],
    ['', 0],
    ['abc', 0],
    ['-3', -3],
  ])('nombre %j → %d', (c, n) => expect(lireNombreCsv(c)).toBe(n));

  it('en-têtes par clé ou libellé en toute casse ; colonne inconnue ignorée ; la dernière gagne ; calculé recalculé ; numéro généré', () => {
    const a = analyserCsv(
      pharmacie,
      octets(
        '\uFEFFCODE_PRODUIT;DESIGNATION;Inconnue;Prix unitaire;quantite_stock;Valeur du stock;prix_unitaire\r\n;Paracétamol;zz;1;"2 000,5";999;4\r\nPRD-9;Gaze\n\n   \n',
      ),
      MAINTENANT,
    );
    expect(a.ok).toBe(true);
    if (!a.ok) return;
    expect(a.fiches).toHaveLength(2);
    expect(a.fiches[0]).toMatchObject({
      est_exemple: false,
      designation: 'Paracétamol',
      quantite_stock: 2000.5,
      prix_unitaire: 4,
      valeur_stock: 8002,
    });
    expect(a.fiches[0]!.code_produit).toMatch(/^PRD-2026-\d{4}$/);
    expect(a.fiches[1]).toMatchObject({ code_produit: 'PRD-9', designation: 'Gaze', valeur_stock: 0 });
    expect(a.fiches[1]!.quantite_stock).toBeUndefined();
    // An expiry date is never made up: a row without one stays without one.
    expect(a.fiches[1]!.date_peremption).toBeUndefined();
  });

  it('séparateur « , » quand la ligne d’en-tête n’a pas de « ; » ; seul un BOM de tête est retiré', () => {
    const a = analyserCsv(patients, octets('nom_complet,telephone\r\nA\uFEFFda,06'), MAINTENANT);
    expect(a.ok && a.fiches[0]).toMatchObject({ nom_complet: 'A\uFEFFda', telephone: '06' });
  });

  it('les numéros générés dans un même import restent distincts', () => {
    const lignes = Array.from({ length: 300 }, (_, i) => `Patient ${i}`);
    const a = analyserCsv(patients, octets(['nom_complet', ...lignes].join('\n')), MAINTENANT);
    expect(a.ok && new Set(a.fiches.map((f) => f.numero_dossier)).size).toBe(300);
  });

  it('cellules citées sur plusieurs lignes, avec les deux séparateurs et des guillemets ; séparateur pris à l’en-tête', () => {
    const point = analyserCsv(
      patients,
      octets('nom_complet;antecedents\r\n"Ada";"asthme\r\nallergie, pollen ; ""chat"""\r\nBéa;  x  \r\n'),
      MAINTENANT,
    );
    expect(point.ok && point.fiches.map((f) => [f.nom_complet, f.antecedents])).toEqual([
      ['Ada', 'asthme\r\nallergie, pollen ; "chat"'],
      ['Béa', 'x'],
    ]);
    const virgule = analyserCsv(patients, octets('"nom_complet","antecedents"\n"Ada ; K.","a,\nb"\n'), MAINTENANT);
    expect(virgule.ok && virgule.fiches.map((f) => [f.nom_complet, f.antecedents])).toEqual([['Ada ; K.', 'a,\nb']]);
  });

  it('guillemets jamais refermés : refusé avec la ligne où ils s’ouvrent', () => {
    expect(analyserCsv(patients, octets('nom_complet\nAda\n"Béa\nCé\n'), MAINTENANT)).toEqual({
      ok: false,
      message: msgCsvGuillemets(3),
    });
  });

  it('l’apostrophe de l’export est retirée à la lecture, le nombre négatif relu', () => {
    const t = texteCsv(pharmacie, [{ designation: '=1+1', categorie: "'+242", quantite_stock: -4 }]);
    const a = analyserCsv(pharmacie, octets(t), MAINTENANT);
    expect(a.ok && a.fiches[0]).toMatchObject({ designation: '=1+1', categorie: "'+242", quantite_stock: -4 });
  });

  // The application's own export read back, over random records: every stored value returns
  // exactly, computed fields are computed again, with ";" files and with "," files alike.
  it.each([';', ','])('aller-retour exact sur des fiches aléatoires (séparateur « %s »)', (separateur) => {
    let graine = separateur === ';' ? 20261213 : 77;
    const hasard = () => {
      graine = (graine + 0x6d2b79f5) | 0;
      let t = Math.imul(graine ^ (graine >>> 15), 1 | graine);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const morceaux = [
      'a',
      'É',
      'ç',
      'ï',
      'ô',
      ' ',
      ';',
      ',',
      '"',
      "'",
      '\n',
      '\r\n',
      '=',
      '+',
      '-',
      '@',
      '\t',
      'N’Goma',
      '«x»',
      '1',
    ];
    const texteAleatoire = (min: number) =>
      Array.from(
        { length: min + Math.floor(hasard() * 8) },
        () => morceaux[Math.floor(hasard() * morceaux.length)],
      ).join('');
    for (const module of [patients, caisse, pharmacie]) {
      const source: Fiche[] = Array.from({ length: 40 }, () => {
        const f: Fiche = {};
        for (const c of module.champs) {
          if (c.type === 'calcule') continue;
          f[c.cle] = ['entier', 'montant', 'decimal'].includes(c.type)
            ? Math.round((hasard() - 0.3) * 1e6) / (hasard() < 0.5 ? 1 : 100)
            : texteAleatoire(c.auto ? 1 : 0);
        }
        return f;
      });
      let texte = texteCsv(module, source);
      if (separateur === ',')
        texte = [
          module.champs.map((c) => citerChampCsv(c.libelle)),
          ...source.map((f) => module.champs.map((c) => citerChampCsv(f[c.cle]))),
        ]
          .map((l) => l.join(','))
          .join('\n');
      const a = analyserCsv(module, octets(texte), MAINTENANT);
      expect(a.ok).toBe(true);
      if (!a.ok) return;
      expect(a.fiches).toHaveLength(source.length);
      a.fiches.forEach((lue, i) => {
        for (const c of module.champs)
          expect(lue[c.cle], `${module.id} ligne ${i} ${c.cle}`).toEqual(
            c.type === 'calcule' ? c.calcule!(source[i]!) : source[i]![c.cle],
          );
      });
    }
  });
});

describe('import CSV', () => {
  it('aller-retour : même module, nouvelles fiches, « ; » et guillemets intacts, progression ligne par ligne', async () => {
    const source: Fiche[] = [
      { id: 'x1', numero_dossier: 'DOS-1', nom_complet: 'Aïcha ; "Mama" N’Goma <&>', statut: 'Actif' },
      { id: 'x2', numero_dossier: 'DOS-2', nom_complet: 'Élodie', statut: 'Archivé' },
    ];
    const enregistrees: Fiche[] = [];
    const progres: number[] = [];
    const r = await importerCsv(patients, new Blob([octets(texteCsv(patients, source)) as BlobPart]), {
      peutEcrire: true,
      enregistrer: async (f) => (enregistrees.push(f), true),
      progression: (n, total) => progres.push(n * 10 + total),
      respirer: async () => {},
    });
    expect(r).toEqual({ ok: true, importees: 2, message: '2 ligne(s) importée(s) depuis le fichier CSV.' });
    expect(enregistrees.map((f) => [f.nom_complet, f.statut, f.id])).toEqual([
      ['Aïcha ; "Mama" N’Goma <&>', 'Actif', undefined],
      ['Élodie', 'Archivé', undefined],
    ]);
    expect(progres).toEqual([12, 22]);
  });

  it('une ligne refusée baisse seulement le compte ; une exception arrête en gardant le compte', async () => {
    const t = 'nom_complet\na\nb\nc';
    let n = 0;
    expect((await importer(patients, t, async () => ++n !== 2)).message).toBe(
      '2 ligne(s) importée(s) depuis le fichier CSV.',
    );
    n = 0;
    const r = await importer(patients, t, async () => {
      if (++n === 3) throw new Error('base fermée');
      return true;
    });
    expect(r).toMatchObject({ ok: false, importees: 2 });
    expect(r.message).toContain('2 ligne(s) importée(s)');
  });

  it.each<[string, string | Uint8Array, string]>([
    ['rôle lecteur', 'nom_complet\na', MSG_ROLE_LECTEUR_CSV],
    ['en-tête seul', 'nom_complet;telephone\r\n', MSG_CSV_VIDE],
    ['fichier vide', '', MSG_CSV_VIDE],
    [
      'pas de l’UTF-8 (Windows-1252)',
      Uint8Array.from([0x6e, 0x6f, 0x6d, 0x0a, 0xc9, 0x6c, 0x6f, 0x64, 0x69, 0x65]),
      MSG_CSV_ILLISIBLE,
    ],
    ['aucun en-tête reconnu', 'Prénom;Ville\nAda;Pointe-Noire', MSG_CSV_ILLISIBLE],
    ['séparateurs mélangés', 'nom_complet;telephone\nAda;06\nBéa,07\n', msgCsvSeparateurs(3)],
  ])('%s : message et rien d’enregistré', async (cas, texte, message) => {
    let appels = 0;
    const r = await importer(patients, texte, async () => (appels++, true), cas !== 'rôle lecteur');
    expect(r).toEqual({ ok: false, importees: 0, message });
    expect(appels).toBe(0);
  });

  it('50 000 lignes : refusé d’emblée avec un message clair, rien d’enregistré', async () => {
    const texte = 'nom_complet\n' + 'Patient\n'.repeat(50000);
    let appels = 0;
    const r = await importer(patients, texte, async () => (appels++, true));
    expect(r.message).toBe(msgCsvTropGrand(50000));
    expect(r.message).toContain(String(MAX_LIGNES_IMPORT_CSV));
    expect(appels).toBe(0);
  });
});
