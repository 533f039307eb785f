// The monthly report laid out: the same sections feed the screen, the A4 PDF (one table per
// section under the usual header, signature block at the end) and the CSV (sections one under
// the other, amounts as plain numbers so a spreadsheet can add them).
import { formaterMontant } from '../model/nombres';
import type { Structure } from '../store';
import { BOM, citerChampCsv } from './csv';
import type { DocumentA4 } from './documentA4';
import { blocSignature, definitionPdf, tableau, type DefinitionPdf, type Noeud } from './miseEnPage';
import type { AlignementH } from './alignement';
import { BANDES_AGE, SEXES, libelleMois, periodeDhis2, type ArticleStock, type RapportMensuel } from './rapportMensuel';

export interface SectionRapport {
  titre: string;
  entetes: string[];
  lignes: string[][];
  alignements: AlignementH[];
  largeurs?: string[];
  /** Totals row, printed bold under the table. */
  totaux?: string[];
  /** Shown when the section has no row. */
  vide?: string;
}

export const titreRapport = (r: RapportMensuel) => `Rapport mensuel d'activité — ${libelleMois(r.periode)}`;
export const texteEtatStock = (date: string) => `état du stock au ${date}`;

const droite = (n: number): AlignementH[] => ['left', ...Array<AlignementH>(n).fill('right')];

/** `montant` writes an amount: the money text in documents, the bare number in the CSV. */
export function sectionsRapport(r: RapportMensuel, montant: (n: number) => string): SectionRapport[] {
  const t = r.consultations.table;
  const totalSexe = (s: (typeof SEXES)[number]['cle']) => BANDES_AGE.reduce((n, b) => n + t[b.cle][s], 0);
  const articles = (liste: ArticleStock[], avecDate: boolean) =>
    liste.map((a) => [a.designation || a.code || '—', String(a.quantite), avecDate ? a.peremption : String(a.seuil)]);
  return [
    {
      titre: "Consultations par tranche d'âge et sexe",
      entetes: ["Tranche d'âge", ...SEXES.map((s) => s.libelle), 'Total'],
      lignes: [
        ...BANDES_AGE.map((b) => {
          const cellules = SEXES.map((s) => t[b.cle][s.cle]);
          return [b.libelle, ...cellules.map(String), String(cellules.reduce((a, c) => a + c, 0))];
        }),
      ],
      totaux: ['Total', ...SEXES.map((s) => String(totalSexe(s.cle))), String(r.consultations.total)],
      alignements: droite(4),
      largeurs: ['32%', '17%', '17%', '17%', '17%'],
    },
    {
      titre: 'Patients',
      entetes: ['Patients vus dans le mois', 'Nombre'],
      lignes: [
        ['Nouveaux patients (première consultation)', String(r.patients.nouveaux)],
        ['Patients revus', String(r.patients.revus)],
      ],
      alignements: droite(1),
      largeurs: ['75%', '25%'],
    },
    {
      titre: 'Diagnostics les plus fréquents',
      entetes: ['Rang', 'Diagnostic', 'Consultations'],
      lignes: r.diagnostics.map((d, i) => [String(i + 1), d.libelle, String(d.nombre)]),
      alignements: ['center', 'left', 'right'],
      largeurs: ['10%', '65%', '25%'],
      vide: 'Aucun diagnostic ce mois.',
    },
    {
      titre: 'Rendez-vous',
      entetes: ['Rendez-vous du mois', 'Nombre'],
      lignes: [
        ['Honorés', String(r.rendezVous.honores)],
        ['Manqués', String(r.rendezVous.manques)],
        ['Annulés', String(r.rendezVous.annules)],
        ...(r.rendezVous.aVenir ? [['À venir', String(r.rendezVous.aVenir)]] : []),
      ],
      alignements: droite(1),
      largeurs: ['75%', '25%'],
    },
    {
      titre: 'Encaissements par mode de règlement',
      entetes: ['Mode de règlement', 'Règlements', 'Montant encaissé'],
      lignes: r.encaissements.modes.map((m) => [m.mode, String(m.nombre), montant(m.montant)]),
      totaux: [
        'Total',
        String(r.encaissements.modes.reduce((n, m) => n + m.nombre, 0)),
        montant(r.encaissements.total),
      ],
      alignements: droite(2),
      largeurs: ['50%', '20%', '30%'],
    },
    {
      titre: `Articles en alerte stock (${texteEtatStock(r.dateEtatStock)})`,
      entetes: ['Article', 'Quantité', "Seuil d'alerte"],
      lignes: articles(r.stock.alerte, false),
      alignements: droite(2),
      largeurs: ['60%', '20%', '20%'],
      vide: 'Aucun article en alerte.',
    },
    {
      titre: `Péremptions (${texteEtatStock(r.dateEtatStock)})`,
      entetes: ['Article', 'Quantité', 'Date de péremption'],
      lignes: [
        ...articles(r.stock.perimes, true).map(([a, q, d]) => [`${a} (périmé)`, q!, d!]),
        ...articles(r.stock.bientotPerimes, true),
      ],
      alignements: ['left', 'right', 'center'],
      largeurs: ['60%', '20%', '20%'],
      vide: 'Aucun article périmé ni à périmer dans les 90 jours.',
    },
  ];
}

const sectionEnDocument = (
  s: SectionRapport,
  r: RapportMensuel,
  structure: Structure,
  dateDocument: string,
): DocumentA4 => ({
  titre: titreRapport(r),
  reference: periodeDhis2(r.periode),
  dateDocument,
  structure,
  entetes: s.entetes,
  lignes: s.lignes.length ? s.lignes : [[s.vide ?? '', ...s.entetes.slice(1).map(() => '')]],
  ligneTotaux: s.totaux,
  alignements: s.alignements,
  largeursColonnes: s.largeurs,
  densiteTableau: 'compact',
  signable: true,
  orientation: 'portrait',
});

/** The A4 page description: header and title once, then each section's title and table. */
export function definitionPdfRapport(r: RapportMensuel, structure: Structure, dateDocument: string): DefinitionPdf {
  const devise = structure.devise || 'FCFA';
  const docs = sectionsRapport(r, (n) => formaterMontant(n, devise)).map((s) => ({
    s,
    doc: sectionEnDocument(s, r, structure, dateDocument),
  }));
  const base = definitionPdf({ ...docs[0]!.doc, entetes: [], signable: false });
  const contenu = [...(base.content as Noeud[])];
  for (const { s, doc } of docs) {
    contenu.push({
      text: s.titre,
      bold: true,
      fontSize: 10.5,
      color: '#1D3F91',
      margin: [0, 10, 0, 4],
      headlineLevel: 1,
    });
    const t = tableau(doc);
    if (t) contenu.push(t);
  }
  contenu.push(blocSignature(docs[0]!.doc));
  return {
    ...base,
    content: contenu,
    // A section title never stays alone at the foot of a page.
    pageBreakBefore: (noeud: { headlineLevel?: number }, infos: { getFollowingNodesOnPage(): unknown[] }) =>
      noeud.headlineLevel === 1 && infos.getFollowingNodesOnPage().length === 0,
  };
}

/** CSV of the report: "Rapport mensuel …" then each section's title, headings and rows. */
export function texteCsvRapport(r: RapportMensuel): string {
  const lignes: string[][] = [[titreRapport(r)], ['Période', periodeDhis2(r.periode)], []];
  for (const s of sectionsRapport(r, String)) {
    lignes.push(
      [s.titre],
      s.entetes,
      ...(s.lignes.length ? s.lignes : [[s.vide ?? '']]),
      ...(s.totaux ? [s.totaux] : []),
      [],
    );
  }
  return BOM + lignes.map((l) => l.map(citerChampCsv).join(';')).join('\r\n');
}

export const nomFichierRapport = (r: RapportMensuel, extension: 'pdf' | 'csv') =>
  `rapport-mensuel-${r.periode.annee}-${String(r.periode.mois).padStart(2, '0')}.${extension}`;
