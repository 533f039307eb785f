// The one screen of the five business modules. It puts together the view and layer reducer
// (etatEcran.ts), the list hook (records, search, filter, sort, selection), the form hook
// (values, drafts, saving, quick creation) and the views. Records are read and written only
// through the depot; the shell's back action reaches it as "korval-back-module" and the
// shell's guard learns of unsaved changes.
import { useCallback, useEffect } from 'preact/hooks';
import { moduleParId, moduleParTable } from '../../model/catalogue';
import type { Fiche } from '../../model/types';
import { choisirDepot, STRUCTURE_DEFAUT } from '../../store';
import { useContexteApplication } from '../contexte';
import { ActionsFicheDocuments } from '../documents/ActionsFicheDocuments';
import { ApercuDocuments } from '../documents/ApercuDocuments';
import { DialogueImportCsv } from '../documents/DialogueImportCsv';
import { useDocumentsModule, type ApercuDocument } from '../documents/useDocumentsModule';
import { CreationRapide } from '../formulaire/CreationRapide';
import { FicheDetail } from '../formulaire/FicheDetail';
import { DialogueQuitter, DialogueSuppression } from './DialoguesModule';
import { ComplementsFiche } from './ComplementsFiche';
import { DialogueDoublons } from './DialoguesPatient';
import { retourConsomme } from './etatEcran';
import { FeuilleActions } from './FeuilleActions';
import { titreFiche } from './listeModule';
import { useEtatEcran } from './useEtatEcran';
import { useFormulaireModule } from './useFormulaireModule';
import { useListeModule } from './useListeModule';
import { EnTeteListe, VueListe } from './VueListe';
import { titreFormulaire, VueFormulaire } from './VueFormulaire';
import './module.css';

export function EcranModule({ moduleId }: { moduleId: string }) {
  const ctx = useContexteApplication();
  // Switching training mode resets the screen: a fresh instance per module and mode.
  return <EcranModuleInterne key={`${moduleId}-${ctx.formation ? 'f' : 'o'}`} moduleId={moduleId} />;
}

function EcranModuleInterne({ moduleId }: { moduleId: string }) {
  const ctx = useContexteApplication();
  const module = moduleParId(moduleId);
  const formation = ctx.formation;
  const depot = choisirDepot(ctx.secondaire, formation);
  const distant = ctx.secondaire && !formation;
  const utilisateur = ctx.compte.identifiant;
  const devise = ctx.structure?.devise || 'FCFA';
  const { peutEcrire, peutSupprimer } = ctx.droits;

  const { etat, envoyer, etatRef } = useEtatEcran();
  const relu = useCallback((fiches: readonly Fiche[]) => envoyer({ type: 'relu', fiches }), [envoyer]);
  const liste = useListeModule(module, depot, formation, devise, relu);
  const formulaire = useFormulaireModule({
    module,
    depot,
    utilisateur,
    formation,
    distant,
    peutEcrire,
    etatRef,
    envoyer,
    charger: liste.charger,
    apresChangement: ctx.rafraichirCompteurs,
    paysCode: ctx.structure?.paysCode,
  });
  const documents = useDocumentsModule({
    module,
    structure: ctx.structure ?? STRUCTURE_DEFAUT,
    peutEcrire,
    // Each imported row is a creation through the screen's own save (no id, no base version);
    // a row queued while offline counts as saved.
    enregistrer: async (fiche) => {
      const r = await depot.enregistrer(module.table, fiche, utilisateur, formation);
      return r.ok || !!r.horsLigne;
    },
    apresImport: async () => {
      await liste.charger();
      ctx.rafraichirCompteurs();
    },
    message: (texte) => envoyer({ type: 'message', texte }),
  });
  const ouvrirApercu = (apercu: ApercuDocument) =>
    envoyer({ type: 'ouvrirApercu', apercu: { titre: apercu.titre, document: apercu } });
  const { vue } = etat;
  const { signalerSousVue, signalerModifie } = ctx;

  useEffect(() => signalerSousVue(vue), [signalerSousVue, vue]);
  useEffect(() => signalerModifie(vue === 'formulaire' && etat.modifie), [signalerModifie, vue, etat.modifie]);

  // Back action: the first open layer closes, then the form or sheet; on the bare list the
  // request goes on to the shell.
  useEffect(() => {
    const auRetour = (e: Event) => {
      if (!retourConsomme(etatRef.current)) return;
      envoyer({ type: 'retour' });
      e.preventDefault();
    };
    window.addEventListener('korval-back-module', auRetour);
    return () => window.removeEventListener('korval-back-module', auRetour);
  }, [envoyer, etatRef]);

  const ouvrirNouveau = () => {
    if (peutEcrire) liste.memoriser();
    formulaire.ouvrirNouveau();
  };
  const ouvrirEdition = (fiche: Fiche) => {
    if (peutEcrire) liste.memoriser();
    formulaire.ouvrirEdition(fiche);
  };
  const ouvrirFiche = (fiche: Fiche) => {
    liste.memoriser();
    envoyer({ type: 'ouvrirFiche', fiche });
  };
  const demanderSuppression = (ids: string[], label: string) => {
    if (!peutSupprimer) {
      envoyer({ type: 'fermer', couche: 'actionsLigne' });
      envoyer({ type: 'message', texte: "Votre rôle ne permet pas la suppression d'enregistrements." });
      return;
    }
    envoyer({ type: 'demanderSuppression', demande: { ids, label } });
  };

  const confirmerSuppression = async () => {
    const demande = etatRef.current.suppression;
    if (!demande || formulaire.enCours) return;
    const { ids } = demande;
    formulaire.setEnCours(true);
    const r = await depot.supprimer(module.table, ids, utilisateur);
    formulaire.setEnCours(false);
    if (!r.ok) {
      envoyer({ type: 'fermer', couche: 'suppression' });
      const refus = distant ? "Suppression refusée par l'appareil maître." : 'Suppression non appliquée.';
      envoyer({ type: 'message', texte: r.message || refus });
      await liste.charger();
      return;
    }
    envoyer({ type: 'supprime', ids });
    liste.deselectionner(ids);
    await liste.charger();
    ctx.rafraichirCompteurs();
    envoyer({ type: 'message', texte: r.message || `${r.nb ?? ids.length} élément(s) supprimé(s) définitivement.` });
  };

  const quitterVue = () => envoyer({ type: 'quitterVue' });
  const titreVue = vue === 'formulaire' ? titreFormulaire(module, !!etat.edition) : `Fiche — ${module.objetCentral}`;
  const proprietesListe = {
    module,
    liste,
    etat,
    envoyer,
    telephone: ctx.telephone,
    formation,
    devise,
    peutEcrire,
    peutSupprimer,
    onNouveau: ouvrirNouveau,
    onOuvrir: ouvrirFiche,
    onModifier: ouvrirEdition,
    onSupprimer: demanderSuppression,
    documents,
    ouvrirApercu,
  };
  const { courante, actionsLigne, suppression, rapide } = etat;
  const cibleRapide = rapide && moduleParTable(rapide.reference);

  return (
    <section class={`korval-ecran-module${ctx.telephone ? ' telephone' : ''}`} aria-label={module.nom}>
      {ctx.telephone && vue !== 'liste' && (
        <div class="korval-barre-contexte">
          <button type="button" class="korval-bouton compact" onClick={quitterVue}>
            Retour
          </button>
          <span class="korval-barre-contexte-titre">{titreVue}</span>
          <button type="button" class="korval-bouton compact" onClick={quitterVue}>
            {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      )}

      {vue === 'liste' && <EnTeteListe {...proprietesListe} />}

      {etat.message && (
        <div class="korval-message" role="status">
          <span>{etat.message}</span>
          <button
            type="button"
            class="korval-bouton compact korval-fermer-message"
            aria-label="Fermer le message"
            title="Fermer le message"
            onClick={() => envoyer({ type: 'message', texte: null })}
          >
            Fermer
          </button>
        </div>
      )}

      {vue === 'liste' && <VueListe {...proprietesListe} />}

      {vue === 'formulaire' && (
        <VueFormulaire
          module={module}
          formulaire={formulaire}
          etat={etat}
          envoyer={envoyer}
          references={liste.references}
          devise={devise}
          formation={formation}
          peutEcrire={peutEcrire}
          onEntrainer={() => ctx.definirFormation(true)}
        />
      )}

      {vue === 'fiche' && courante && (
        <>
          <div class="korval-formulaire-entete sans-telephone">
            <span />
            <button type="button" class="korval-bouton" onClick={quitterVue}>
              Retour à la liste
            </button>
          </div>
          <FicheDetail
            module={module}
            fiche={courante}
            devise={devise}
            peutEcrire={peutEcrire}
            peutSupprimer={peutSupprimer}
            onModifier={() => ouvrirEdition(courante)}
            onSupprimer={() => demanderSuppression([String(courante.id)], `cette fiche (${module.objetCentral})`)}
            complements={
              <ComplementsFiche
                module={module}
                fiche={courante}
                toutes={liste.toutes ?? []}
                message={(texte) => envoyer({ type: 'message', texte })}
                apresChangement={async () => {
                  await liste.charger();
                  ctx.rafraichirCompteurs();
                }}
                quitter={() => envoyer({ type: 'revenirListe' })}
              />
            }
            actionsDocuments={
              <ActionsFicheDocuments
                fiche={courante}
                documents={documents}
                telephone={ctx.telephone}
                ouvrirApercu={ouvrirApercu}
              />
            }
          />
        </>
      )}

      {actionsLigne && (
        <FeuilleActions
          fiche={actionsLigne}
          peutEcrire={peutEcrire}
          peutSupprimer={peutSupprimer}
          onFermer={() => envoyer({ type: 'fermer', couche: 'actionsLigne' })}
          onOuvrir={ouvrirFiche}
          onModifier={ouvrirEdition}
          onSupprimer={(fiche) => demanderSuppression([String(fiche.id)], titreFiche(fiche))}
          onConsulter={(fiche) => ouvrirApercu(documents.apercuFiche(fiche))}
          onImprimer={(fiche) => {
            envoyer({ type: 'fermer', couche: 'actionsLigne' });
            documents.imprimer(documents.documentDe(documents.apercuFiche(fiche)));
          }}
        />
      )}

      {etat.apercu?.document ? (
        <ApercuDocuments
          module={module}
          apercu={etat.apercu.document as ApercuDocument}
          documents={documents}
          statutOperation={etat.message}
          onFermer={() => envoyer({ type: 'fermer', couche: 'apercu' })}
        />
      ) : null}

      {documents.importEnAttente && (
        <DialogueImportCsv
          bilan={documents.importEnAttente.bilan}
          onAnnuler={documents.annulerImport}
          onConfirmer={(choix) => void documents.confirmerImport(choix)}
        />
      )}

      {suppression && (
        <DialogueSuppression
          demande={suppression}
          enCours={formulaire.enCours}
          onAnnuler={() => envoyer({ type: 'fermer', couche: 'suppression' })}
          onConfirmer={() => void confirmerSuppression()}
        />
      )}

      {cibleRapide && (
        <CreationRapide
          module={cibleRapide}
          devise={devise}
          creer={formulaire.creerRapide}
          onFermer={() => envoyer({ type: 'fermer', couche: 'rapide' })}
        />
      )}

      {formulaire.doublons && (
        <DialogueDoublons
          doublons={formulaire.doublons}
          enCours={formulaire.enCours}
          onRevenir={formulaire.fermerDoublons}
          onOuvrir={(fiche) => {
            formulaire.fermerDoublons();
            envoyer({ type: 'revenirListe' });
            envoyer({ type: 'ouvrirFiche', fiche });
          }}
          onEnregistrer={() => void formulaire.enregistrer(true)}
        />
      )}

      {etat.quitter && (
        <DialogueQuitter
          enCours={formulaire.enCours}
          onContinuer={() => envoyer({ type: 'fermer', couche: 'quitter' })}
          onAbandonner={() => envoyer({ type: 'revenirListe' })}
          onEnregistrer={() => void formulaire.enregistrer()}
        />
      )}
    </section>
  );
}
