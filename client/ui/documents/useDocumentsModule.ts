// Everything the module screen does with documents, in one hook: the list and sheet
// orientations (read when the screen opens), the alignment settings and the alignment mode,
// the PDF, print, blank-form, CSV and WhatsApp actions with their messages, and the progress
// of a CSV import. The screen gives it the module, the identity, how to save one new record
// and where messages go.
import { useRef, useState } from 'preact/hooks';
import {
  LIGNE_ENTETE,
  lireAlignements,
  type CibleAlignement,
  type PorteeAlignement,
  type ReglagesAlignement,
} from '../../documents/alignement';
import { enregistrerFichesCsv, exporterCsv, lireImportCsv } from '../../documents/csv';
import {
  bilanImportCsv,
  fichesAImporter,
  numerosPresents,
  type BilanImportCsv,
  type ChoixDoublons,
} from '../../documents/csvDoublons';
import {
  construireDocumentModule,
  nomFichierDocument,
  titreApercuListe,
  titreSelection,
  type DocumentA4,
} from '../../documents/documentA4';
import { imprimerDocument, messageImpression } from '../../documents/impression';
import { imprimerDansLaFenetre } from '../../documents/impressionFenetre';
import {
  libelleOrientation,
  memoriserOrientation,
  orientationDe,
  orientationFicheVierge,
  type Orientation,
} from '../../documents/orientation';
import { exporterPdf, genererFicheVierge } from '../../documents/pdf';
import { partagerFicheWhatsApp } from '../../documents/partageWhatsApp';
import type { DefinitionModule, Fiche } from '../../model/types';
import { impressionParLaFenetre } from '../../platform/pontNatif';
import { lireFiches, pendantOperation, type Structure } from '../../store';
import { texteErreur } from '../../model/valeurs';

/** A CSV file read and waiting for the user's go: nothing saved yet. */
export interface ImportEnAttente {
  fiches: Fiche[];
  presents: ReadonlySet<string>;
  bilan: BilanImportCsv;
}

/** What the A4 viewer shows: a kind and its records; the document is rebuilt on each redraw. */
export interface ApercuDocument {
  type: 'liste' | 'fiche';
  titre: string;
  fiches: readonly Fiche[];
}

export interface OptionsDocumentsModule {
  module: DefinitionModule;
  structure: Structure;
  peutEcrire: boolean;
  /** The module screen's save of one new record: true when saved or queued offline. */
  enregistrer: (fiche: Fiche) => Promise<boolean>;
  /** After an import: reload the list and tell the application that data changed. */
  apresImport: () => Promise<void> | void;
  message: (texte: string) => void;
}

export function useDocumentsModule(o: OptionsDocumentsModule) {
  const { module } = o;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => orientationDe('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => orientationDe('fiche'));
  // The blank form follows the list orientation once it was changed in this screen.
  const listeChangee = useRef(false);
  const [reglages, setReglages] = useState<ReglagesAlignement>(() => lireAlignements(module.id));
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<PorteeAlignement>('cellule');
  const [progression, setProgression] = useState<[number, number] | null>(null);
  const [importEnAttente, setImportEnAttente] = useState<ImportEnAttente | null>(null);
  const options = useRef(o);
  options.current = o;

  const changerOrientation = (type: 'liste' | 'fiche', orientation: Orientation) => {
    memoriserOrientation(type, orientation);
    if (type === 'liste') {
      listeChangee.current = true;
      setOrientationListe(orientation);
    } else setOrientationFiche(orientation);
  };

  const ctx = () => ({ module, structure: options.current.structure, reglages });
  const documentDe = (a: ApercuDocument): DocumentA4 =>
    construireDocumentModule(
      ctx(),
      a.fiches,
      a.titre,
      a.type === 'fiche' ? orientationFiche : orientationListe,
      a.type,
    );
  const apercuListe = (fiches: readonly Fiche[]): ApercuDocument => ({
    type: 'liste',
    titre: titreApercuListe(module),
    fiches,
  });
  const apercuFiche = (fiche: Fiche): ApercuDocument => ({
    type: 'fiche',
    titre: module.objetCentral,
    fiches: [fiche],
  });

  const dire = (t: string) => options.current.message(t);

  const enregistrerPdf = async (doc: DocumentA4, ouvrirApres = false) => {
    try {
      const r = await exporterPdf(doc, nomFichierDocument(module.id, doc.orientation), ouvrirApres);
      dire(r.message);
    } catch (e) {
      dire(`Erreur export PDF : ${texteErreur(e)}`);
    }
  };

  const imprimer = (doc: DocumentA4) => {
    const libelle = libelleOrientation(doc.orientation);
    if (impressionParLaFenetre()) {
      // The message waits for the window's answer: it only says "sent" once a dialog was shown.
      imprimerDansLaFenetre(doc).then(
        (r) => dire(messageImpression(r, libelle)),
        (e: unknown) => dire(messageImpression(null, libelle, e)),
      );
      return;
    }
    try {
      dire(messageImpression(imprimerDocument(doc), libelle));
    } catch (e) {
      dire(messageImpression(null, libelle, e));
    }
  };

  const ficheVierge = async () => {
    const orientation = orientationFicheVierge(listeChangee.current, orientationListe);
    try {
      dire((await genererFicheVierge(module, options.current.structure, orientation)).message);
    } catch (e) {
      dire(`Erreur export PDF : ${texteErreur(e)}`);
    }
  };

  const exporterSelection = (fiches: readonly Fiche[]) =>
    enregistrerPdf(construireDocumentModule(ctx(), fiches, titreSelection(module), orientationListe, 'liste'));

  const csv = async (fiches: readonly Fiche[]) => {
    const r = await exporterCsv(module, fiches);
    if (r) dire(r.message);
  };

  /** Reads the file and shows what the import will do; saving waits for the user. */
  const importer = async (fichier: Blob) => {
    if (progression || importEnAttente) return;
    const lu = await lireImportCsv(module, fichier, { peutEcrire: options.current.peutEcrire });
    if (!lu.ok) return dire(lu.message);
    const presents = numerosPresents(module, await lireFiches(module.table));
    setImportEnAttente({ fiches: lu.fiches, presents, bilan: bilanImportCsv(module, lu.fiches, presents) });
  };

  const annulerImport = () => {
    setImportEnAttente(null);
    dire('Import CSV annulé : aucune ligne importée.');
  };

  const confirmerImport = async (choix: ChoixDoublons) => {
    const attente = importEnAttente;
    if (!attente || progression) return;
    setImportEnAttente(null);
    const fiches = fichesAImporter(module, attente.fiches, attente.presents, choix);
    setProgression([0, fiches.length]);
    try {
      // Marked as an import: no automatic backup reads the tables meanwhile.
      const r = await pendantOperation('un import', () =>
        enregistrerFichesCsv(fiches, {
          enregistrer: options.current.enregistrer,
          progression: (faits, total) => setProgression([faits, total]),
        }),
      );
      if (r.importees > 0 || r.ok) await options.current.apresImport();
      const ignorees = attente.fiches.length - fiches.length;
      dire(ignorees ? `${r.message} ${ignorees} ligne(s) déjà présente(s) ignorée(s).` : r.message);
    } finally {
      setProgression(null);
    }
  };

  const whatsapp = async (fiche: Fiche) => dire(await partagerFicheWhatsApp(module, fiche, options.current.structure));

  /** Alignment mode on: with no target yet, the first list column of the first visible record. */
  const basculerAlignement = (premiere: Fiche | undefined) => {
    const actif = !modeAlignement;
    setModeAlignement(actif);
    if (actif && !cible && premiere?.id) {
      setCible({ ligneId: String(premiere.id), cle: module.colonnes[0] ?? '' });
      setPortee('cellule');
    }
  };

  /** A header (scope "Colonne") or a cell (scope "Cellule") becomes the target; the mode turns on. */
  const cibler = (ligneId: string, cle: string) => {
    setCible({ ligneId, cle });
    setPortee(ligneId === LIGNE_ENTETE ? 'colonne' : 'cellule');
    setModeAlignement(true);
  };

  return {
    orientationListe,
    orientationFiche,
    changerOrientation,
    reglages,
    setReglages,
    modeAlignement,
    basculerAlignement,
    cible,
    cibler,
    portee,
    setPortee,
    progression,
    documentDe,
    apercuListe,
    apercuFiche,
    enregistrerPdf,
    imprimer,
    ficheVierge,
    exporterSelection,
    csv,
    importer,
    importEnAttente,
    annulerImport,
    confirmerImport,
    whatsapp,
  };
}

export type DocumentsModule = ReturnType<typeof useDocumentsModule>;
