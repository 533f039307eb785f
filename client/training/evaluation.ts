// The five-question evaluation of a business module, its marking out of 20 and the rules
// of a learner's stored result: the best mark is kept, a passed module never goes back, the
// certificate reference is drawn once at the first evaluation and kept for ever after.
import { IDENTITE } from '../model/catalogue';
import { dateDuJour } from '../model/dates';
import type { DefinitionModule } from '../model/types';
import type { TitreFormation } from '../documents/certificat';

export const SEUIL_REUSSITE = 14;
export const NOMBRE_QUESTIONS = 5;

export interface QuestionEvaluation {
  id: string;
  question: string;
  options: readonly [string, string, string];
  /** Index of the correct option. */
  correcte: number;
}

/** One row of table formation: a learner's result in one module. */
export interface ResultatFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

/** What the screen knows of a module's result once loaded (every member may be missing). */
export interface ResultatConnu {
  note?: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference?: string;
}

export const idResultat = (apprenant: string, moduleId: string) => `${apprenant}::${moduleId}`;

const quatreChiffres = (ms: number) => String(Math.abs(Math.trunc(ms)) % 10000).padStart(4, '0');

export const referenceCertificat = (moduleId: string, ms: number) =>
  `CERT-${IDENTITE.prefixeProduit}-${moduleId.toUpperCase()}-${quatreChiffres(ms)}`;

/** The certificate window's reference when the result holds none. */
export const referenceCertificatSansSuffixe = (moduleId: string) =>
  `CERT-${IDENTITE.prefixeProduit}-${moduleId.toUpperCase()}`;

/**
 * A diploma reference, new at each opening. Two openings in the same millisecond (or exactly
 * a multiple of ten seconds apart) would draw the same digits: the previous reference given
 * here is then stepped past, so that two openings never share a file name.
 */
export function referenceDiplome(ms: number, precedente?: string): string {
  const prefixe = `DIPL-${IDENTITE.prefixeProduit}-`;
  let reference = prefixe + quatreChiffres(ms);
  if (reference === precedente) reference = prefixe + quatreChiffres(ms + 1);
  return reference;
}

export function questionsEvaluation(module: DefinitionModule): QuestionEvaluation[] {
  const nom = module.nom;
  const champ = module.champs.find((c) => c.obligatoire) ?? module.champs[0];
  const document = module.documents[0]?.nom ?? `Document ${nom} A4`;
  return [
    {
      id: 'q1',
      question: `Quel objet métier principal gère le module « ${nom} » ?`,
      options: [module.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      correcte: 0,
    },
    {
      id: 'q2',
      question: `Lequel de ces champs appartient au formulaire du module « ${nom} » ?`,
      options: ['Clé API distante', champ?.libelle ?? 'Référence', 'Mot de passe serveur'],
      correcte: 1,
    },
    {
      id: 'q3',
      question: "Quel document officiel ce module permet-il d'éditer ?",
      options: ['Aucun document', document, 'Une page web externe'],
      correcte: 1,
    },
    {
      id: 'q4',
      question: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      correcte: 0,
    },
    {
      id: 'q5',
      question: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      correcte: 1,
    },
  ];
}

export const MSG_REPONSES_INCOMPLETES = `Répondez à l'ensemble des ${NOMBRE_QUESTIONS} questions avant de valider votre évaluation.`;

export type IssueNotation =
  | { ok: false; message: string }
  | { ok: true; ligne: ResultatFormation; note: number; correctes: number; message: string };

/**
 * Marks one attempt. `reponses` maps a question id to the index of the chosen option. The
 * stored result is laid under this attempt: best mark, first success dates and reference
 * are kept. The message reports this attempt's mark, not the best one.
 */
export function noterEvaluation(
  module: DefinitionModule,
  reponses: Readonly<Record<string, number | undefined>>,
  apprenant: string,
  stocke: ResultatConnu | undefined,
  maintenant: Date,
): IssueNotation {
  const questions = questionsEvaluation(module);
  const repondues = questions.filter((q) => Number.isInteger(reponses[q.id]));
  if (repondues.length < questions.length) return { ok: false, message: MSG_REPONSES_INCOMPLETES };

  const correctes = questions.filter((q) => reponses[q.id] === q.correcte).length;
  const note = 4 * correctes;
  const noteStockee = typeof stocke?.note === 'number' && Number.isFinite(stocke.note) ? stocke.note : 0;
  const meilleure = Math.max(noteStockee, note);
  const reference = stocke?.reference || referenceCertificat(module.id, maintenant.getTime());
  let dateReussite = stocke?.date_reussite;
  let dateDelivrance = stocke?.date_delivrance;
  if (meilleure >= SEUIL_REUSSITE) {
    const jour = dateDuJour(maintenant);
    dateReussite ||= jour;
    dateDelivrance ||= jour;
  }
  const ligne: ResultatFormation = {
    id: idResultat(apprenant, module.id),
    apprenant_id: apprenant,
    module_id: module.id,
    etat: meilleure >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
    note: meilleure,
    reference,
  };
  if (dateReussite) ligne.date_reussite = dateReussite;
  if (dateDelivrance) ligne.date_delivrance = dateDelivrance;

  const message =
    note >= SEUIL_REUSSITE
      ? `Évaluation réussie pour « ${module.nom} » : ${note}/20 (${correctes}/5 bonnes réponses). Certificat officiel débloqué !`
      : `Note obtenue : ${note}/20 (${correctes}/5). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { ok: true, ligne, note, correctes, message };
}

export type Badge = { texte: 'À commencer' | 'Réussi' | 'À reprendre'; couleur: 'orange' | 'vert' };

export function badgeModule(resultat: ResultatConnu | undefined): Badge {
  if (typeof resultat?.note !== 'number') return { texte: 'À commencer', couleur: 'orange' };
  return resultat.note >= SEUIL_REUSSITE
    ? { texte: 'Réussi', couleur: 'vert' }
    : { texte: 'À reprendre', couleur: 'orange' };
}

export const estReussi = (resultat: ResultatConnu | undefined) =>
  typeof resultat?.note === 'number' && resultat.note >= SEUIL_REUSSITE;

/** The certificate of a passed module, as the window shows it. */
export function titreCertificat(
  module: DefinitionModule,
  apprenant: string,
  resultat: ResultatConnu | undefined,
  maintenant: Date,
): TitreFormation {
  const jour = dateDuJour(maintenant);
  return {
    typeTitre: 'certificat',
    apprenant,
    moduleNom: module.nom,
    note: resultat?.note ?? 0,
    dateReussite: resultat?.date_reussite || jour,
    dateDelivrance: resultat?.date_delivrance || jour,
    reference: resultat?.reference || referenceCertificatSansSuffixe(module.id),
  };
}

export function titreDiplome(apprenant: string, maintenant: Date, precedente?: string): TitreFormation {
  const jour = dateDuJour(maintenant);
  return {
    typeTitre: 'diplome',
    apprenant,
    dateReussite: jour,
    dateDelivrance: jour,
    reference: referenceDiplome(maintenant.getTime(), precedente),
  };
}
