// Training screen: the learner's progress per module (read on each arrival), training mode,
// the five-question evaluation marked out of 20, and the certificate and diploma windows.
// The learner is the signed-in account's full name.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import type { TitreFormation } from '../../documents/certificat';
import { IDENTITE, MODULES } from '../../model/catalogue';
import type { DefinitionModule } from '../../model/types';
import { maintenant } from '../../platform/horloge';
import {
  badgeModule,
  compterFichesFormation,
  ecrireResultat,
  estReussi,
  lireProgression,
  noterEvaluation,
  questionsEvaluation,
  SEUIL_REUSSITE,
  titreCertificat,
  titreDiplome,
} from '../../training';
import { Icone } from '../composants/Icone';
import { useContexteApplication } from '../contexte';
import { ETAT_FORMATION_INITIAL, reduireFormation } from './etatFormation';
import { FenetreTitre } from './FenetreTitre';
import './formation.css';

export const MSG_LECTURE_IMPOSSIBLE = "La progression de formation n'a pas pu être lue.";
export const MSG_ECRITURE_IMPOSSIBLE =
  "Le résultat n'a pas pu être enregistré dans la base locale : l'évaluation reste ouverte, réessayez.";

function Evaluation({
  module,
  reponses,
  enCours,
  onRepondre,
  onAnnuler,
  onValider,
}: {
  module: DefinitionModule;
  reponses: Record<string, number>;
  enCours: boolean;
  onRepondre: (question: string, option: number) => void;
  onAnnuler: () => void;
  onValider: () => void;
}) {
  const refFormulaire = useRef<HTMLFormElement>(null);
  useEffect(() => {
    refFormulaire.current?.scrollIntoView?.({ block: 'start' });
  }, [module.id]);
  const questions = questionsEvaluation(module);
  return (
    <form
      ref={refFormulaire}
      class="korval-carte korval-evaluation"
      aria-labelledby="evaluation-titre"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        onValider();
      }}
    >
      <h3 id="evaluation-titre">Évaluation vérifiée — {module.nom} (notée sur 20)</h3>
      {questions.map((q, i) => (
        <fieldset key={q.id} class="korval-question">
          <legend>
            Question {i + 1}/5 — {q.question}
          </legend>
          {q.options.map((option, n) => (
            <label key={n} class="korval-option">
              <input
                type="radio"
                name={`evaluation-${module.id}-${q.id}`}
                checked={reponses[q.id] === n}
                onChange={() => onRepondre(q.id, n)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" onClick={onAnnuler}>
          Annuler
        </button>
        <button type="submit" class="korval-bouton primaire" disabled={enCours}>
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}

export function EcranFormation() {
  const ctx = useContexteApplication();
  const apprenant = ctx.compte.nom_complet;
  const [etat, envoi] = useReducer(reduireFormation, ETAT_FORMATION_INITIAL);
  const { resultats, fichesFormation, message, evaluation, reponses, enCours, titre } = etat;
  const setMessage = (texte: string) => envoi({ type: 'message', texte });
  const setTitre = (t: TitreFormation | null) => envoi({ type: 'titre', titre: t });
  const dernierDiplome = useRef<string | undefined>(undefined);
  const refMessage = useRef<HTMLDivElement>(null);

  // Back with a certificate window open closes the window, as for the module screen's layers.
  useEffect(() => {
    if (!titre) return;
    const auRetour = (e: Event) => {
      e.preventDefault();
      setTitre(null);
    };
    window.addEventListener('korval-back-module', auRetour);
    return () => window.removeEventListener('korval-back-module', auRetour);
  }, [titre]);

  // A message set from far down the page (the evaluation's buttons) must be seen.
  useEffect(() => {
    if (message) refMessage.current?.scrollIntoView?.({ block: 'nearest' });
  }, [message]);

  useEffect(() => {
    let actif = true;
    lireProgression(apprenant)
      .then((r) => actif && envoi({ type: 'lu', resultats: r }))
      .catch(() => actif && envoi({ type: 'message', texte: MSG_LECTURE_IMPOSSIBLE }));
    compterFichesFormation()
      .then((c) => actif && envoi({ type: 'comptes', fiches: c }))
      .catch(() => {
        /* the counts stay at 0 */
      });
    return () => {
      actif = false;
    };
  }, [apprenant]);

  const moduleEvalue = MODULES.find((m) => m.id === evaluation);
  const reussis = MODULES.filter((m) => estReussi(resultats.get(m.id))).length;

  const valider = async (module: DefinitionModule) => {
    envoi({ type: 'correction' });
    // The stored row is read again: another page may have written a better mark meanwhile.
    let stocke = resultats.get(module.id);
    try {
      stocke = (await lireProgression(apprenant)).get(module.id) ?? stocke;
    } catch {
      /* the row read on arrival serves */
    }
    const issue = noterEvaluation(module, reponses, apprenant, stocke, maintenant());
    if (!issue.ok) return envoi({ type: 'refus', message: issue.message });
    try {
      await ecrireResultat(issue.ligne);
    } catch {
      return envoi({ type: 'refus', message: MSG_ECRITURE_IMPOSSIBLE });
    }
    envoi({ type: 'note', ligne: issue.ligne, message: issue.message });
  };

  const ouvrirCertificat = (module: DefinitionModule) => {
    setTitre(titreCertificat(module, apprenant, resultats.get(module.id), maintenant()));
  };
  const ouvrirDiplome = () => {
    const diplome = titreDiplome(apprenant, maintenant(), dernierDiplome.current);
    dernierDiplome.current = diplome.reference;
    setTitre(diplome);
  };

  return (
    <section class="korval-ecran korval-ecran-formation" aria-labelledby="formation-titre">
      <div class="korval-carte">
        <h2 id="formation-titre">Formation officielle — {IDENTITE.nom}</h2>
        <p class="korval-attenue korval-formation-progression">
          Apprenant : {apprenant} · Progression : <strong>{reussis}</strong> module(s) réussi(s) sur{' '}
          <strong>{MODULES.length}</strong> (seuil de réussite : {SEUIL_REUSSITE}/20).
        </p>
      </div>

      {message && (
        <div ref={refMessage} class="korval-message korval-message-formation" role="status">
          <span>{message}</span>
          <button
            type="button"
            class="korval-bouton compact"
            aria-label="Fermer le message"
            onClick={() => setMessage('')}
          >
            Fermer
          </button>
        </div>
      )}

      {moduleEvalue && (
        <Evaluation
          module={moduleEvalue}
          reponses={reponses}
          enCours={enCours}
          onRepondre={(q, n) => envoi({ type: 'repondre', question: q, reponse: n })}
          onAnnuler={() => envoi({ type: 'fermer' })}
          onValider={() => void valider(moduleEvalue)}
        />
      )}

      <div class="korval-formation-modules">
        {MODULES.map((m) => {
          const resultat = resultats.get(m.id);
          const badge = badgeModule(resultat);
          const note = typeof resultat?.note === 'number' ? `${resultat.note}/20` : 'À évaluer';
          return (
            <article key={m.id} class="korval-carte korval-formation-module" aria-label={m.nom}>
              <div class="korval-formation-module-texte">
                <div class="korval-formation-module-entete">
                  <strong>{m.nom}</strong>
                  <span class={`korval-badge ${badge.couleur}`}>{badge.texte}</span>
                </div>
                <p class="korval-attenue">
                  Exercice guidé sur « {m.objetCentral} » · Fiches d'entraînement créées : {fichesFormation[m.id] ?? 0}{' '}
                  · Note : {note}
                </p>
              </div>
              <div class="korval-formation-actions">
                <button
                  type="button"
                  class="korval-bouton primaire"
                  onClick={() => {
                    ctx.definirFormation(true);
                    ctx.ouvrirModule(m.id);
                  }}
                >
                  <Icone nom="formation" taille={18} />
                  S'entraîner en mode formation
                </button>
                <button
                  type="button"
                  class="korval-bouton"
                  onClick={() => {
                    envoi({ type: 'evaluer', module: m.id });
                  }}
                >
                  Passer l'évaluation (/20)
                </button>
                {estReussi(resultat) && (
                  <button type="button" class="korval-bouton" onClick={() => ouvrirCertificat(m)}>
                    <Icone nom="certificat" taille={18} />
                    Certificat officiel
                  </button>
                )}
              </div>
            </article>
          );
        })}
      </div>

      {reussis === MODULES.length && (
        <div class="korval-carte korval-formation-diplome">
          <strong>Diplôme officiel KORVAL de fin de formation acquis</strong>
          <p>
            Tous les {MODULES.length} modules ont atteint le seuil de {SEUIL_REUSSITE}/20.
          </p>
          <button type="button" class="korval-bouton primaire" onClick={ouvrirDiplome}>
            <Icone nom="diplome" taille={18} />
            Ouvrir le diplôme officiel KORVAL
          </button>
        </div>
      )}

      {titre && <FenetreTitre titre={titre} message={message} onMessage={setMessage} onFermer={() => setTitre(null)} />}
    </section>
  );
}
