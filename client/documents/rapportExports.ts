// The thin edge of the monthly report: reading the five tables and the deletion markers from
// the store, keeping the DHIS2 mapping, and delivering the PDF, the CSV and the DHIS2 file
// through enregistrerFichier. Every operation answers a result with the message to show.
import { MODULES } from '../model/catalogue';
import { TABLE_PAIEMENTS } from '../model/annexes';
import {
  ajouterJournal,
  depotPrincipal,
  ecrireCorrespondanceDhis2,
  lireCorrespondanceDhis2,
  lireTombstones,
  type DepotFiches,
  type Structure,
} from '../store';
import {
  construireJeuValeurs,
  nomFichierDhis2,
  verifierCorrespondance,
  type CorrespondanceDhis2,
  type ResultatCorrespondance,
} from './dhis2';
import { enregistrerFichier } from './enregistrerFichier';
import { genererPdfDefinition } from './pdf';
import type { DonneesRapport, RapportMensuel } from './rapportMensuel';
import { definitionPdfRapport, nomFichierRapport, texteCsvRapport } from './rapportSorties';
import { texteErreur } from '../model/valeurs';

type Enregistreur = typeof enregistrerFichier;

export type LectureDonnees = { ok: true; donnees: DonneesRapport } | { ok: false; message: string };

/** Non-training records of the five tables (the store leaves deleted ones out already). */
export async function lireDonneesRapport(depot: DepotFiches = depotPrincipal): Promise<LectureDonnees> {
  const lectures = await Promise.all(
    [...MODULES.map((m) => m.table), TABLE_PAIEMENTS].map((t) => depot.lire(t, false)),
  );
  const echec = lectures.find((l) => !l.ok);
  if (echec) return { ok: false, message: `Lecture des fiches impossible : ${echec.message ?? 'erreur inconnue'}` };
  let supprimes: DonneesRapport['supprimes'] = [];
  try {
    supprimes = await lireTombstones();
  } catch {
    // Deleted records are gone from their tables; the markers only guard against stragglers.
  }
  const [patients, consultations, rendezVous, stock, factures, paiements] = lectures.map((l) => l.vue.fiches);
  return {
    ok: true,
    donnees: {
      patients: patients!,
      consultations: consultations!,
      rendezVous: rendezVous!,
      stock: stock!,
      factures: factures!,
      paiements: paiements!,
      supprimes,
    },
  };
}

export function utf8VersBase64(texte: string): string {
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire);
}

export interface ResultatSortie {
  ok: boolean;
  message: string;
}

export async function exporterRapportPdf(
  rapport: RapportMensuel,
  structure: Structure,
  dateDocument: string,
  enregistrer: Enregistreur = enregistrerFichier,
): Promise<ResultatSortie> {
  const pdf = await genererPdfDefinition(() => definitionPdfRapport(rapport, structure, dateDocument));
  if (!pdf.ok) return { ok: false, message: `Erreur export PDF : ${pdf.erreur}` };
  const r = await enregistrer(nomFichierRapport(rapport, 'pdf'), 'application/pdf', pdf.base64, false);
  return { ok: r.ok, message: r.message };
}

export async function exporterRapportCsv(
  rapport: RapportMensuel,
  enregistrer: Enregistreur = enregistrerFichier,
): Promise<ResultatSortie> {
  const r = await enregistrer(
    nomFichierRapport(rapport, 'csv'),
    'text/csv;charset=utf-8',
    utf8VersBase64(texteCsvRapport(rapport)),
    false,
  );
  return { ok: r.ok, message: r.message };
}

/** The data value set file (two-space indentation, like the application's other JSON files). */
export async function exporterJeuDhis2(
  rapport: RapportMensuel,
  correspondance: CorrespondanceDhis2,
  enregistrer: Enregistreur = enregistrerFichier,
): Promise<ResultatSortie & { nonRelies: string[] }> {
  const { jeu, nonRelies } = construireJeuValeurs(rapport, correspondance);
  if (!jeu.dataValues.length)
    return {
      ok: false,
      message: "La correspondance DHIS2 ne relie aucun indicateur : rien n'a été exporté.",
      nonRelies,
    };
  const r = await enregistrer(
    nomFichierDhis2(rapport),
    'application/json',
    utf8VersBase64(JSON.stringify(jeu, null, 2)),
    false,
  );
  return { ok: r.ok, message: r.message, nonRelies };
}

/** The stored mapping: null when none was saved, else the check of what is stored. */
export async function chargerCorrespondanceDhis2(): Promise<ResultatCorrespondance | null> {
  try {
    const valeur = await lireCorrespondanceDhis2();
    return valeur === undefined ? null : verifierCorrespondance(valeur);
  } catch (e) {
    return { ok: false, erreurs: [`Lecture de la correspondance DHIS2 impossible : ${texteErreur(e)}`] };
  }
}

/** Stores a checked mapping and journals it like the other settings. */
export async function enregistrerCorrespondanceDhis2(
  correspondance: CorrespondanceDhis2,
  utilisateur: string,
): Promise<ResultatSortie> {
  try {
    await ecrireCorrespondanceDhis2(correspondance);
    await ajouterJournal(
      utilisateur || 'proprietaire',
      'MAJ_PARAMETRES',
      'correspondance_dhis2',
      `${correspondance.dataSet} · ${Object.keys(correspondance.indicateurs).length} indicateur(s)`,
    );
    return { ok: true, message: 'Correspondance DHIS2 enregistrée.' };
  } catch (e) {
    return { ok: false, message: `La correspondance DHIS2 n'a pas pu être enregistrée : ${texteErreur(e)}` };
  }
}
