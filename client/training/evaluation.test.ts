import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId } from '../model/catalogue';
import type { DefinitionModule } from '../model/types';
import {
  badgeModule,
  MSG_REPONSES_INCOMPLETES,
  noterEvaluation,
  questionsEvaluation,
  referenceCertificat,
  referenceDiplome,
  titreCertificat,
  titreDiplome,
  type ResultatConnu,
} from './evaluation';

const M1 = moduleParId('module1');
// 13 December 2026, 10:00 local time; the clock's last four digits are 8009.
const INSTANT = new Date(2026, 11, 13, 10, 0, 0);
INSTANT.setTime(Math.floor(INSTANT.getTime() / 10000) * 10000 + 8009);
const AUJOURDHUI = '13/12/2026';

/** Answers with the first `n` questions right and the others wrong. */
function reponses(module: DefinitionModule, n: number): Record<string, number> {
  return Object.fromEntries(
    questionsEvaluation(module).map((q, i) => [q.id, i < n ? q.correcte : (q.correcte + 1) % 3]),
  );
}

describe('questions', () => {
  it.each(MODULES.map((m) => [m.id, m] as const))('%s : cinq questions de trois options', (_id, m) => {
    const qs = questionsEvaluation(m);
    expect(qs.map((q) => q.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(qs[0]!.question).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
    expect(qs[0]!.options[qs[0]!.correcte]).toBe(m.objetCentral);
    expect(qs[1]!.options[qs[1]!.correcte]).toBe(m.champs.find((c) => c.obligatoire)!.libelle);
    expect(qs[2]!.options[qs[2]!.correcte]).toBe(m.documents[0]!.nom);
    expect(qs[3]!.options[qs[3]!.correcte]).toMatch(/^Dans un espace d'entraînement isolé/);
    expect(qs[4]!.options[qs[4]!.correcte]).toMatch(/^Imprimer une Fiche vierge/);
  });

  it.each([
    [
      'sans champ obligatoire : le premier champ',
      M1.champs.map((c) => ({ ...c, obligatoire: false })),
      M1.champs[0]!.libelle,
    ],
    ['sans aucun champ', [], 'Référence'],
  ])('q2 %s', (_cas, champs, attendu) => {
    const q2 = questionsEvaluation({ ...M1, champs })[1]!;
    expect(q2.options).toEqual(['Clé API distante', attendu, 'Mot de passe serveur']);
  });

  it('q3 sans document : « Document {nom} A4 »', () => {
    expect(questionsEvaluation({ ...M1, documents: [] })[2]!.options[1]).toBe(`Document ${M1.nom} A4`);
  });
});

describe('notation', () => {
  it.each([
    [0, 0, 'en_cours', false],
    [1, 4, 'en_cours', false],
    [2, 8, 'en_cours', false],
    [3, 12, 'en_cours', false],
    [4, 16, 'reussi', true],
    [5, 20, 'reussi', true],
  ] as const)('%i bonne(s) réponse(s) → %i/20, %s', (correctes, note, etat, reussi) => {
    const issue = noterEvaluation(M1, reponses(M1, correctes), 'Awa Ngoma', undefined, INSTANT);
    if (!issue.ok) throw new Error(issue.message);
    expect(issue.note).toBe(note);
    expect(issue.correctes).toBe(correctes);
    expect(issue.ligne).toEqual({
      id: 'Awa Ngoma::module1',
      apprenant_id: 'Awa Ngoma',
      module_id: 'module1',
      etat,
      note,
      reference: 'CERT-SNT-MODULE1-8009',
      ...(reussi ? { date_reussite: AUJOURDHUI, date_delivrance: AUJOURDHUI } : {}),
    });
    expect(issue.message).toBe(
      reussi
        ? `Évaluation réussie pour « Patients et dossiers » : ${note}/20 (${correctes}/5 bonnes réponses). Certificat officiel débloqué !`
        : `Note obtenue : ${note}/20 (${correctes}/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.`,
    );
  });

  it('quatre réponses sur cinq : message et aucune ligne', () => {
    const r = reponses(M1, 5);
    delete r.q3;
    expect(noterEvaluation(M1, r, 'Awa', undefined, INSTANT)).toEqual({
      ok: false,
      message: MSG_REPONSES_INCOMPLETES,
    });
    expect(MSG_REPONSES_INCOMPLETES).toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
  });

  // Stored result, this attempt's correct answers → kept best mark, state, dates, reference.
  const PASSE: ResultatConnu = {
    note: 20,
    date_reussite: '02/03/2026',
    date_delivrance: '02/03/2026',
    reference: 'CERT-SNT-MODULE1-0042',
  };
  it.each([
    ['réussi à 20, puis 8 : garde 20 et ses dates', PASSE, 2, 20, 'reussi', '02/03/2026', 'CERT-SNT-MODULE1-0042'],
    [
      'réussi à 16, puis 20 : monte à 20, dates gardées',
      { ...PASSE, note: 16 },
      5,
      20,
      'reussi',
      '02/03/2026',
      'CERT-SNT-MODULE1-0042',
    ],
    [
      'échoué à 12, puis 8 : garde 12, sans date',
      { note: 12, reference: 'CERT-SNT-MODULE1-0001' },
      2,
      12,
      'en_cours',
      undefined,
      'CERT-SNT-MODULE1-0001',
    ],
    [
      'échoué à 12, puis 16 : réussi ce jour',
      { note: 12, reference: 'CERT-SNT-MODULE1-0001' },
      4,
      16,
      'reussi',
      AUJOURDHUI,
      'CERT-SNT-MODULE1-0001',
    ],
    ['note stockée illisible : comptée 0', { note: Number.NaN }, 1, 4, 'en_cours', undefined, 'CERT-SNT-MODULE1-8009'],
  ] as const)('%s', (_cas, stocke, correctes, meilleure, etat, date, reference) => {
    const issue = noterEvaluation(M1, reponses(M1, correctes), 'Awa', stocke, INSTANT);
    if (!issue.ok) throw new Error(issue.message);
    expect(issue.note).toBe(correctes * 4);
    expect(issue.ligne).toMatchObject({ note: meilleure, etat, reference });
    expect(issue.ligne.date_reussite).toBe(date);
    expect(issue.ligne.date_delivrance).toBe(date);
    // The message follows this attempt, not the best mark.
    expect(issue.message.startsWith('Évaluation réussie')).toBe(correctes * 4 >= 14);
  });
});

describe('références', () => {
  it.each([
    ['module1', 1796096788009, 'CERT-SNT-MODULE1-8009'],
    ['module5', 1796096780007, 'CERT-SNT-MODULE5-0007'],
  ])('%s à %i → %s', (id, ms, attendu) => {
    expect(referenceCertificat(id, ms)).toBe(attendu);
  });

  it('diplôme : quatre derniers chiffres, jamais deux fois la même de suite', () => {
    const premier = referenceDiplome(1796096781601);
    expect(premier).toBe('DIPL-SNT-1601');
    expect(referenceDiplome(1796096781602, premier)).toBe('DIPL-SNT-1602');
    expect(referenceDiplome(1796096781601, premier)).not.toBe(premier);
    expect(referenceDiplome(1796096789999, 'DIPL-SNT-9999')).toBe('DIPL-SNT-0000');
  });

  it('deux ouvertures du diplôme : deux références, dates du jour, ni module ni note', () => {
    const a = titreDiplome('Awa', INSTANT);
    const b = titreDiplome('Awa', new Date(INSTANT.getTime() + 1), a.reference);
    expect(a).toEqual({
      typeTitre: 'diplome',
      apprenant: 'Awa',
      dateReussite: AUJOURDHUI,
      dateDelivrance: AUJOURDHUI,
      reference: 'DIPL-SNT-8009',
    });
    expect(b.reference).not.toBe(a.reference);
  });

  it.each([
    [
      'résultat complet',
      PASSE_CERT(),
      { note: 16, dateReussite: '02/03/2026', dateDelivrance: '05/03/2026', reference: 'CERT-SNT-MODULE1-0042' },
    ],
    [
      'sans dates ni référence',
      { note: 20 },
      { note: 20, dateReussite: AUJOURDHUI, dateDelivrance: AUJOURDHUI, reference: 'CERT-SNT-MODULE1' },
    ],
  ])('certificat, %s', (_cas, resultat, attendu) => {
    expect(titreCertificat(M1, 'Awa', resultat, INSTANT)).toEqual({
      typeTitre: 'certificat',
      apprenant: 'Awa',
      moduleNom: 'Patients et dossiers',
      ...attendu,
    });
  });
});

function PASSE_CERT(): ResultatConnu {
  return { note: 16, date_reussite: '02/03/2026', date_delivrance: '05/03/2026', reference: 'CERT-SNT-MODULE1-0042' };
}

it.each([
  [undefined, 'À commencer', 'orange'],
  [{ reference: 'CERT-SNT-MODULE1-0001' }, 'À commencer', 'orange'],
  [{ note: 0 }, 'À reprendre', 'orange'],
  [{ note: 12 }, 'À reprendre', 'orange'],
  [{ note: 16 }, 'Réussi', 'vert'],
])('badge de %j : %s', (resultat, texte, couleur) => {
  expect(badgeModule(resultat)).toEqual({ texte, couleur });
});
