// PDF production: the writer and its four Roboto faces are loaded when the first document is
// asked for (a dynamic import, so the first screen's code never holds them) and kept for the
// next ones. Every operation answers a result object with the message the module screen
// shows; nothing throws past here.
import type { DefinitionModule } from '../model/types';
import type { Structure } from '../store';
import { construireFicheVierge, nomFichierVierge, type DocumentA4 } from './documentA4';
import { enregistrerFichier, type ResultatEnregistrement } from './enregistrerFichier';
import { definitionPdf } from './miseEnPage';
import { libelleOrientation, type Orientation } from './orientation';
import { texteErreur } from '../model/valeurs';

interface Ecrivain {
  createPdf(definition: Record<string, unknown>): { getBase64(): Promise<string> };
}

/** Font files by name ("Roboto-Regular.ttf" …) as base64. */
export type ChargeurPolices = () => Promise<Record<string, string>>;

const chargeurNavigateur: ChargeurPolices = async () => (await import('./policesRoboto')).chargerPolicesRoboto();

let chargeurPolices: ChargeurPolices = chargeurNavigateur;
let ecrivain: Promise<Ecrivain> | null = null;

/** Tests and the benchmark read the fonts from disk instead of fetching them. */
export function definirChargeurPolices(chargeur: ChargeurPolices): void {
  chargeurPolices = chargeur;
  ecrivain = null;
}

/** True once the writer has been loaded (the benchmark tells cold from warm with it). */
export function ecrivainCharge(): boolean {
  return ecrivain !== null;
}

async function charger(): Promise<Ecrivain> {
  const [module, polices] = await Promise.all([import('pdfmake/build/pdfmake.min.js'), chargeurPolices()]);
  const pdfMake = (module as { default?: unknown }).default ?? module;
  const e = pdfMake as {
    addVirtualFileSystem(vfs: Record<string, string>): void;
    fonts: Record<string, Record<string, string>>;
  } & Ecrivain;
  e.addVirtualFileSystem(polices);
  e.fonts = {
    Roboto: {
      normal: 'Roboto-Regular.ttf',
      bold: 'Roboto-Medium.ttf',
      italics: 'Roboto-Italic.ttf',
      bolditalics: 'Roboto-MediumItalic.ttf',
    },
  };
  return e;
}

function obtenirEcrivain(): Promise<Ecrivain> {
  if (!ecrivain) {
    ecrivain = charger();
    // A failed load (files missing, network of a secondary device) is tried again next time.
    ecrivain.catch(() => {
      ecrivain = null;
    });
  }
  return ecrivain;
}

export type ResultatPdf = { ok: true; base64: string } | { ok: false; erreur: string };

/** Any page description (the certificate's as well as a DocumentA4's) through the shared writer. */
export async function genererPdfDefinition(definition: () => Record<string, unknown>): Promise<ResultatPdf> {
  try {
    const e = await obtenirEcrivain();
    const base64 = await e.createPdf(definition()).getBase64();
    return { ok: true, base64 };
  } catch (err) {
    return { ok: false, erreur: texteErreur(err) };
  }
}

export async function genererPdfBase64(doc: DocumentA4): Promise<ResultatPdf> {
  return genererPdfDefinition(() => definitionPdf(doc));
}

export interface ResultatExport {
  ok: boolean;
  chemin?: string;
  message: string;
}

type Enregistreur = typeof enregistrerFichier;

export const avecExtensionPdf = (nom: string) => (/\.pdf$/i.test(nom) ? nom : `${nom}.pdf`);

/**
 * Lays the document out, produces the bytes and delivers them. The message is the one of
 * the module screen's message bar: the saving routine's message with the orientation label,
 * or "Erreur export PDF : …" when the layout or the writer failed (nothing saved then).
 */
export async function exporterPdf(
  doc: DocumentA4,
  nomFichier: string,
  ouvrirApres = false,
  enregistrer: Enregistreur = enregistrerFichier,
): Promise<ResultatExport> {
  const libelle = libelleOrientation(doc.orientation);
  const pdf = await genererPdfBase64(doc);
  if (!pdf.ok) return { ok: false, message: `Erreur export PDF : ${pdf.erreur}` };
  const r: ResultatEnregistrement = await enregistrer(
    avecExtensionPdf(nomFichier),
    'application/pdf',
    pdf.base64,
    ouvrirApres,
  );
  if (r.message) return { ok: r.ok, chemin: r.chemin, message: `${r.message} (${libelle})` };
  return { ok: r.ok, chemin: r.chemin, message: r.ok ? `Export PDF terminé (${libelle}).` : "Échec de l'export PDF." };
}

/** Builds and saves the blank form of a module. */
export async function genererFicheVierge(
  module: DefinitionModule,
  structure: Structure,
  orientation: Orientation,
  enregistrer: Enregistreur = enregistrerFichier,
): Promise<ResultatExport> {
  const libelle = libelleOrientation(orientation);
  const doc = construireFicheVierge({ module, structure }, orientation);
  const pdf = await genererPdfBase64(doc);
  if (!pdf.ok) return { ok: false, message: `Erreur export PDF : ${pdf.erreur}` };
  const r = await enregistrer(nomFichierVierge(module.id, orientation), 'application/pdf', pdf.base64, false);
  if (r.message) return { ok: r.ok, chemin: r.chemin, message: `${r.message} (${libelle})` };
  return {
    ok: r.ok,
    chemin: r.chemin,
    message: r.ok ? `Fiche vierge PDF générée (${libelle}).` : 'Échec fiche vierge.',
  };
}
