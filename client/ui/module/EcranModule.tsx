// The one screen of the five business modules: indicator strip, searchable, filterable and
// sortable list, selection and deletion, the record form with its drafts and quick creation,
// and the record sheet. Reads and writes only through DepotFiches; the shell's back action
// reaches it as "korval-back-module" and the shell's guard learns of unsaved changes.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { appliquerCalculs, moduleParId, moduleParTable, valeursParDefaut } from '../../model/catalogue';
import type { DefinitionChamp, DefinitionModule, Fiche } from '../../model/types';
import { useContexteApplication } from '../contexte';
import { Dialogue } from '../composants/Dialogue';
import { effacerBrouillon, ecrireBrouillon, fusionnerBrouillon, lireBrouillon } from '../formulaire/brouillon';
import { CreationRapide } from '../formulaire/CreationRapide';
import { FicheDetail } from '../formulaire/FicheDetail';
import { GrilleChamps } from '../formulaire/GrilleChamps';
import { verifierFormulaire } from '../formulaire/verification';
import { choisirDepot } from './depotFiches';
import { ListeFiches } from './ListeFiches';
import {
  calculerIndicateurs,
  champStatut,
  filtrerEntrees,
  ordonnerParModification,
  preparerEntrees,
  preparerTextesEnArrierePlan,
  texteCompteur,
  titreFiche,
  trierListe,
  type EntreeListe,
  type Tri,
} from './listeModule';
import { ecrireMemoire, lireMemoire } from './memoireListe';
import './module.css';

type Vue = 'liste' | 'formulaire' | 'fiche';

// A module opened again over the same cached records finds its entries and sorted orders here.
const entreesParListe = new WeakMap<Fiche[], EntreeListe[]>();
const triesParEntrees = new WeakMap<EntreeListe[], Map<string, EntreeListe[]>>();

function entreesEnCache(fiches: Fiche[]): EntreeListe[] {
  let e = entreesParListe.get(fiches);
  if (!e) entreesParListe.set(fiches, (e = preparerEntrees(fiches)));
  return e;
}

function trierEnCache(module: DefinitionModule, entrees: EntreeListe[], tri: Tri): EntreeListe[] {
  let parTri = triesParEntrees.get(entrees);
  if (!parTri) triesParEntrees.set(entrees, (parTri = new Map()));
  const cle = `${tri.colonne}|${tri.sens}`;
  let triees = parTri.get(cle);
  if (!triees) parTri.set(cle, (triees = trierListe(module, entrees, tri, (e) => e.fiche)));
  return triees;
}

const MSG_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
const MSG_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';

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
  const utilisateur = ctx.compte.identifiant;
  const devise = ctx.structure?.devise || 'FCFA';
  const { peutEcrire, peutSupprimer } = ctx.droits;
  const statut = champStatut(module);

  const memoire = useMemo(() => lireMemoire(module.id), [module.id]);
  const [vue, setVue] = useState<Vue>('liste');
  const [fiches, setFiches] = useState<Fiche[] | null>(() => {
    const copie = depot.enCache?.(module.table, formation);
    return copie ? ordonnerParModification(copie) : null;
  });
  const [references, setReferences] = useState<Record<string, string[]>>({});
  const [recherche, setRecherche] = useState(memoire.recherche);
  const [filtre, setFiltre] = useState(memoire.filtre);
  const [tri, setTri] = useState<Tri | null>(memoire.tri);
  const [selection, setSelection] = useState<Set<string>>(new Set());
  const [valeurs, setValeurs] = useState<Fiche>({});
  const [edition, setEdition] = useState<{ id: string; baseVersion: number } | null>(null);
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [modifie, setModifie] = useState(false);
  const [courante, setCourante] = useState<Fiche | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [suppression, setSuppression] = useState<{ ids: string[]; label: string } | null>(null);
  const [rapide, setRapide] = useState<DefinitionChamp | null>(null);
  const [quitter, setQuitter] = useState(false);
  const [actionsLigne, setActionsLigne] = useState<Fiche | null>(null);
  const [enCours, setEnCours] = useState(false);
  const defilement = useRef(memoire.defilement);
  const chargement = useRef(0);

  const charger = async () => {
    const numero = ++chargement.current;
    let lues: Fiche[];
    try {
      lues = await depot.lire(module.table, formation);
    } catch {
      lues = [];
    }
    const tablesRef = [...new Set(module.champs.map((c) => c.reference).filter((t): t is string => !!t))];
    const refs: Record<string, string[]> = {};
    for (const table of tablesRef) {
      try {
        const titres = (await depot.lire(table, formation)).map(titreFiche).filter(Boolean);
        refs[table] = [...new Set(titres)];
      } catch {
        refs[table] = [];
      }
    }
    if (numero !== chargement.current) return;
    setFiches(ordonnerParModification(lues));
    setReferences(refs);
    setCourante((c) => (c && c.id ? (lues.find((f) => f.id === c.id) ?? c) : c));
  };

  useEffect(() => {
    void charger();
    const desabonner = depot.abonner?.(() => void charger());
    return () => {
      desabonner?.();
      ecrireMemoire(module.id, { defilement: defilement.current });
    };
  }, []);

  useEffect(() => ctx.signalerSousVue(vue), [vue]);
  useEffect(() => ctx.signalerModifie(vue === 'formulaire' && modifie), [vue, modifie]);

  // Search texts are prepared in idle time after opening; the sort runs on the whole list and the filter
  // keeps its order, so a keystroke only filters.
  const entrees = useMemo(() => entreesEnCache(fiches ?? []), [fiches]);
  useEffect(() => preparerTextesEnArrierePlan(entrees), [entrees]);
  const triees = useMemo(
    () => (tri ? trierEnCache(module, entrees, tri) : entrees),
    [entrees, tri?.colonne, tri?.sens],
  );
  const filtrees = useMemo(
    () => filtrerEntrees(triees, statut ? filtre : 'TOUS', recherche).map((e) => e.fiche),
    [triees, filtre, recherche],
  );
  const indicateurs = useMemo(() => calculerIndicateurs(module, filtrees, devise), [filtrees, devise]);

  const changerRecherche = (r: string) => {
    setRecherche(r);
    ecrireMemoire(module.id, { recherche: r });
  };
  const changerFiltre = (f: string) => {
    setFiltre(f);
    ecrireMemoire(module.id, { filtre: f });
  };
  const trierPar = (cle: string) => {
    const nouveau: Tri =
      tri && tri.colonne === cle
        ? { colonne: cle, sens: tri.sens === 'asc' ? 'desc' : 'asc' }
        : { colonne: cle, sens: 'asc' };
    setTri(nouveau);
    ecrireMemoire(module.id, { tri: nouveau });
  };
  const memoriserListe = () => ecrireMemoire(module.id, { recherche, filtre, tri, defilement: defilement.current });

  const ouvrirNouveau = () => {
    if (!peutEcrire) {
      setMessage("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
      return;
    }
    memoriserListe();
    setValeurs(
      appliquerCalculs(module, fusionnerBrouillon(valeursParDefaut(module), lireBrouillon(module.id, formation))),
    );
    setEdition(null);
    setErreurs({});
    setModifie(false);
    setVue('formulaire');
  };

  const ouvrirEdition = (fiche: Fiche) => {
    if (!peutEcrire) {
      setMessage("Rôle Lecteur : la modification n'est pas autorisée.");
      return;
    }
    memoriserListe();
    const v: Fiche = {};
    for (const champ of module.champs) v[champ.cle] = fiche[champ.cle] ?? '';
    v.id = String(fiche.id ?? '');
    const version = fiche.version_enregistrement;
    setValeurs(v);
    setEdition({ id: String(fiche.id ?? ''), baseVersion: typeof version === 'number' ? version : 1 });
    setErreurs({});
    setModifie(false);
    setActionsLigne(null);
    setVue('formulaire');
  };

  const ouvrirFiche = (fiche: Fiche) => {
    memoriserListe();
    setCourante(fiche);
    setActionsLigne(null);
    setVue('fiche');
  };

  const revenirListe = () => {
    setQuitter(false);
    setEdition(null);
    setErreurs({});
    setModifie(false);
    setVue('liste');
  };

  const changerChamp = (cle: string, v: unknown) => {
    setValeurs((anciennes) => {
      const nouvelles = appliquerCalculs(module, { ...anciennes, [cle]: v });
      if (!edition) ecrireBrouillon(module.id, formation, nouvelles);
      return nouvelles;
    });
    setModifie(true);
    setErreurs((e) => {
      if (!e[cle]) return e;
      const copie = { ...e };
      delete copie[cle];
      return copie;
    });
  };

  /** Saves the form; true when the form may close. */
  const enregistrer = async (): Promise<boolean> => {
    if (!peutEcrire) {
      setMessage('Rôle Lecteur : enregistrement refusé (lecture seule).');
      return false;
    }
    if (enCours) return false;
    const calculees = appliquerCalculs(module, valeurs);
    const fautes = verifierFormulaire(module, calculees);
    if (Object.keys(fautes).length) {
      setErreurs(fautes);
      setQuitter(false);
      return false;
    }
    const fiche: Fiche = { ...calculees, est_exemple: false };
    if (edition) fiche.id = edition.id;
    else delete fiche.id;
    setEnCours(true);
    let r;
    try {
      r = await depot.enregistrer(module.table, fiche, utilisateur, formation, edition?.baseVersion);
    } catch (e) {
      r = { ok: false, message: e instanceof Error ? e.message : undefined };
    } finally {
      setEnCours(false);
    }
    if (!r.ok) {
      const refus =
        ctx.secondaire && !formation ? "Enregistrement refusé par l'appareil maître." : 'Enregistrement non appliqué.';
      setMessage(r.message || (r.conflit ? MSG_CONFLIT : refus));
      setQuitter(false);
      if (r.conflit) {
        revenirListe();
        void charger();
      }
      return false;
    }
    if (!edition) effacerBrouillon(module.id, formation);
    setMessage(
      r.message ||
        (r.horsLigne ? MSG_HORS_LIGNE : edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.'),
    );
    setCourante(r.fiche ?? fiche);
    revenirListe();
    await charger();
    ctx.rafraichirCompteurs();
    return true;
  };

  /** Leave the form or the sheet; a dirty form asks first. */
  const quitterVue = () => {
    if (vue === 'formulaire' && modifie) {
      setQuitter(true);
      return;
    }
    revenirListe();
  };

  const demanderSuppression = (ids: string[], label: string) => {
    setActionsLigne(null);
    if (!peutSupprimer) {
      setMessage("Votre rôle ne permet pas la suppression d'enregistrements.");
      return;
    }
    setSuppression({ ids, label });
  };

  const confirmerSuppression = async () => {
    if (!suppression || enCours) return;
    const { ids } = suppression;
    setEnCours(true);
    let r;
    try {
      r = await depot.supprimer(module.table, ids, utilisateur);
    } catch (e) {
      r = { ok: false, message: e instanceof Error ? e.message : undefined };
    } finally {
      setEnCours(false);
    }
    setSuppression(null);
    if (!r.ok) {
      setMessage(
        r.message ||
          (ctx.secondaire && !formation ? "Suppression refusée par l'appareil maître." : 'Suppression non appliquée.'),
      );
      await charger();
      return;
    }
    setSelection((s) => new Set([...s].filter((id) => !ids.includes(id))));
    if (vue === 'fiche' && courante && ids.includes(String(courante.id))) revenirListe();
    await charger();
    ctx.rafraichirCompteurs();
    setMessage(r.message || `${r.nb ?? ids.length} élément(s) supprimé(s) définitivement.`);
  };

  const creerRapide = async (valeursRapides: Fiche): Promise<string | null> => {
    if (!peutEcrire) return 'Rôle Lecteur : création refusée.';
    const cible = rapide && moduleParTable(rapide.reference);
    if (!rapide || !cible) return 'Création rapide refusée.';
    let r;
    try {
      r = await depot.enregistrer(cible.table, valeursRapides, utilisateur, formation);
    } catch (e) {
      r = { ok: false, message: e instanceof Error ? e.message : undefined };
    }
    if (!r.ok) return r.message || 'Création rapide refusée.';
    const titre = titreFiche(r.fiche ?? valeursRapides);
    await charger();
    changerChamp(rapide.cle, titre);
    setRapide(null);
    ctx.rafraichirCompteurs();
    setMessage(r.message || `${cible.objetCentral} « ${titre} » créé et sélectionné.`);
    return null;
  };

  // Back action: the first open layer closes, then the form or sheet; on the bare list the
  // request goes on to the shell.
  const etat = { quitter, actionsLigne, suppression, rapide, vue };
  const etatRef = useRef(etat);
  etatRef.current = etat;
  const quitterRef = useRef(quitterVue);
  quitterRef.current = quitterVue;
  useEffect(() => {
    const auRetour = (e: Event) => {
      const s = etatRef.current;
      if (s.quitter) setQuitter(false);
      else if (s.actionsLigne) setActionsLigne(null);
      else if (s.suppression) setSuppression(null);
      else if (s.rapide) setRapide(null);
      else if (s.vue !== 'liste') quitterRef.current();
      else return;
      e.preventDefault();
    };
    window.addEventListener('korval-back-module', auRetour);
    return () => window.removeEventListener('korval-back-module', auRetour);
  }, []);

  const basculer = (id: string) =>
    setSelection((s) => {
      const copie = new Set(s);
      if (copie.has(id)) copie.delete(id);
      else copie.add(id);
      return copie;
    });
  const toutBasculer = () =>
    setSelection((s) =>
      s.size === filtrees.length && filtrees.length > 0 ? new Set() : new Set(filtrees.map((f) => String(f.id ?? ''))),
    );

  const titreVue =
    vue === 'formulaire'
      ? `${edition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`
      : `Fiche · ${module.objetCentral}`;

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

      {vue === 'liste' && (
        <header class="korval-module-entete">
          <div>
            <h2 class="korval-module-titre">{module.nom}</h2>
            <div class="korval-module-compteur">{fiches ? texteCompteur(filtrees, peutEcrire) : ''}</div>
          </div>
          {formation && <span class="korval-badge orange">Mode formation</span>}
        </header>
      )}

      {message && (
        <div class="korval-message" role="status">
          <span>{message}</span>
          <button
            type="button"
            class="korval-bouton compact"
            aria-label="Fermer le message"
            onClick={() => setMessage(null)}
          >
            Fermer
          </button>
        </div>
      )}

      {vue === 'liste' && (
        <>
          <div class="korval-indicateurs" role="list">
            {indicateurs.map((i) => (
              <div class="korval-indicateur korval-carte" role="listitem">
                <div class="korval-indicateur-libelle">{i.libelle}</div>
                <div class="korval-indicateur-valeur">{i.valeur}</div>
              </div>
            ))}
          </div>
          <div class="korval-barre-liste">
            <input
              type="search"
              class="korval-recherche"
              placeholder="Rechercher…"
              aria-label={`Rechercher dans ${module.nom}`}
              value={recherche}
              onInput={(e) => changerRecherche((e.target as HTMLInputElement).value)}
            />
            {statut && (
              <select
                aria-label="Filtrer par statut"
                value={filtre}
                onChange={(e) => changerFiltre((e.target as HTMLSelectElement).value)}
              >
                <option value="TOUS">Tous</option>
                {(statut.options ?? []).map((o) => (
                  <option value={o}>{o}</option>
                ))}
              </select>
            )}
            {peutEcrire && (
              <button
                type="button"
                class="korval-bouton primaire korval-ajouter"
                aria-label={`Ajouter ${module.objetCentral}`}
                title={`Ajouter ${module.objetCentral}`}
                onClick={ouvrirNouveau}
              >
                +
              </button>
            )}
          </div>
          {selection.size > 0 && (
            <div class="korval-barre-selection">
              <span>{selection.size} sélectionné(s)</span>
              {peutSupprimer && (
                <button
                  type="button"
                  class="korval-bouton destructif compact"
                  onClick={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}
                >
                  Supprimer ({selection.size})
                </button>
              )}
            </div>
          )}
          {fiches === null ? (
            <p class="korval-vide korval-chargement" aria-busy="true">
              Chargement des données locales...
            </p>
          ) : fiches.length === 0 ? (
            <div class="korval-vide korval-carte">
              <p>Aucun élément enregistré dans {module.nom}.</p>
              {peutEcrire && (
                <button type="button" class="korval-bouton primaire" onClick={ouvrirNouveau}>
                  Créer le premier élément
                </button>
              )}
            </div>
          ) : filtrees.length === 0 ? (
            <div class="korval-vide korval-carte">
              <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
              <button
                type="button"
                class="korval-bouton"
                onClick={() => {
                  changerRecherche('');
                  changerFiltre('TOUS');
                }}
              >
                Effacer les filtres
              </button>
            </div>
          ) : (
            <ListeFiches
              module={module}
              fiches={filtrees}
              telephone={ctx.telephone}
              devise={devise}
              tri={tri}
              selection={selection}
              peutEcrire={peutEcrire}
              defilementInitial={defilement.current}
              onDefilement={(pos) => (defilement.current = pos)}
              onTrier={trierPar}
              onBasculer={basculer}
              onToutBasculer={toutBasculer}
              onOuvrir={ouvrirFiche}
              onModifier={ouvrirEdition}
              onActions={setActionsLigne}
            />
          )}
        </>
      )}

      {vue === 'formulaire' && (
        <form
          class="korval-formulaire korval-carte"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void enregistrer();
          }}
        >
          <div class="korval-formulaire-entete sans-telephone">
            <h2>{edition ? `Modifier — ${module.objetCentral}` : `Enregistrer — ${module.objetCentral}`}</h2>
            <button type="button" class="korval-bouton" onClick={quitterVue}>
              Retour à la liste
            </button>
          </div>
          {!edition && !formation && (
            <button
              type="button"
              class="korval-bouton compact korval-entrainer"
              onClick={() => ctx.definirFormation(true)}
            >
              S'entraîner sur ce formulaire
            </button>
          )}
          <GrilleChamps
            prefixe={`champ-${module.id}`}
            champs={module.champs}
            valeurs={valeurs}
            erreurs={erreurs}
            devise={devise}
            suggestions={references}
            creationRapide={peutEcrire ? (c) => setRapide(c) : undefined}
            objetReference={(t) => moduleParTable(t)?.objetCentral ?? ''}
            onChange={changerChamp}
          />
          <div class="korval-formulaire-actions">
            <button type="button" class="korval-bouton" onClick={quitterVue}>
              Annuler
            </button>
            <button type="submit" class="korval-bouton primaire" disabled={enCours}>
              {edition ? 'Mettre à jour' : 'Enregistrer'}
            </button>
          </div>
        </form>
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
          />
        </>
      )}

      {actionsLigne && (
        <div
          class="korval-fond-modal korval-fond-feuille"
          onPointerDown={(e) => e.target === e.currentTarget && setActionsLigne(null)}
        >
          <div
            class="korval-feuille-actions korval-carte"
            role="dialog"
            aria-modal="true"
            aria-label={titreFiche(actionsLigne)}
          >
            <div class="korval-feuille-entete">
              <button type="button" class="korval-bouton compact" onClick={() => setActionsLigne(null)}>
                Retour
              </button>
              <strong>{titreFiche(actionsLigne)}</strong>
              <button type="button" class="korval-bouton compact" onClick={() => setActionsLigne(null)}>
                Fermer
              </button>
            </div>
            <button type="button" class="korval-feuille-entree" onClick={() => ouvrirFiche(actionsLigne)}>
              Ouvrir la fiche détaillée
            </button>
            {peutEcrire && (
              <button type="button" class="korval-feuille-entree" onClick={() => ouvrirEdition(actionsLigne)}>
                Modifier l'enregistrement
              </button>
            )}
            {peutSupprimer && (
              <button
                type="button"
                class="korval-feuille-entree destructif"
                onClick={() => demanderSuppression([String(actionsLigne.id)], titreFiche(actionsLigne))}
              >
                Supprimer
              </button>
            )}
          </div>
        </div>
      )}

      {suppression && (
        <Dialogue nom="Confirmer la suppression" titre="Confirmer la suppression" onFermer={() => setSuppression(null)}>
          <p>
            Voulez-vous supprimer définitivement <strong>{suppression.label}</strong> ? Cette opération est enregistrée
            dans le journal d'audit SHA-256.
          </p>
          <div class="korval-modal-actions">
            <button type="button" class="korval-bouton" onClick={() => setSuppression(null)}>
              Annuler
            </button>
            <button
              type="button"
              class="korval-bouton destructif"
              disabled={enCours}
              onClick={() => void confirmerSuppression()}
            >
              Confirmer la suppression
            </button>
          </div>
        </Dialogue>
      )}

      {rapide && moduleParTable(rapide.reference) && (
        <CreationRapide
          module={moduleParTable(rapide.reference)!}
          devise={devise}
          creer={creerRapide}
          onFermer={() => setRapide(null)}
        />
      )}

      {quitter && (
        <Dialogue
          nom="Modifications non enregistrées"
          titre="Modifications non enregistrées"
          onFermer={() => setQuitter(false)}
        >
          <p>
            Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
            modifications ?
          </p>
          <div class="korval-modal-actions">
            <button type="button" class="korval-bouton" onClick={() => setQuitter(false)}>
              Continuer la saisie
            </button>
            <button type="button" class="korval-bouton destructif" onClick={revenirListe}>
              Abandonner
            </button>
            <button type="button" class="korval-bouton primaire" disabled={enCours} onClick={() => void enregistrer()}>
              Enregistrer
            </button>
          </div>
        </Dialogue>
      )}
    </section>
  );
}
