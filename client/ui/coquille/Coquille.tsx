// The shell around the screens of a signed-in account: header, banners, side bar, drawers,
// bottom and contextual bars, the unsaved-changes window and the back handling. Navigation
// state changes only through the pure transitions of navigation/navigation.ts.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { choisirDepot, droitsDuRole, type Compteurs } from '../../store';
import { coordinateurWifi } from '../../team/serveurWifi';
import { EVENEMENT_STRUCTURE_ENREGISTREE } from '../parametres/structure';
import type { Compte, Structure } from '../../store/types';
import { ajusterTitre } from '../affichage/ajustementTitre';
import { appliquerTheme, lireTheme, themeOppose, type Theme } from '../affichage/theme';
import type { Affichage } from '../affichage/useAffichage';
import { Dialogue } from '../composants/Dialogue';
import { ContexteApp, type ContexteApplication, type IdEcran, type SousVueModule } from '../contexte';
import {
  basculerTiroir,
  continuerSaisie,
  depiler,
  ETAT_INITIAL,
  etapeRetour,
  fermerTiroirs,
  naviguer,
  quitterSansEnregistrer,
  type EtatNavigation,
} from '../navigation/navigation';
import { registreEcrans } from '../navigation/registre';
import { lireConflits, viderConflits } from '../../sync';
import { FenetreConflits } from '../conflits/FenetreConflits';
import { CLASSE_DIALOGUE_SAUVEGARDE, EVENEMENT_RETOUR_SAUVEGARDE } from '../parametres/DialogueSauvegarde';
import { Ecran } from './Ecran';
import { BandeauWifi } from '../portes/BandeauWifi';
import { BandeauSauvegarde } from '../sauvegardes/BandeauSauvegarde';
import type { ClientSecondaire, EtatSecondaire } from '../../team/secondaire';
import { EnTete } from './EnTete';
import { BarreContextuelle, BarreInferieure, BarreLaterale, TiroirModules, TiroirPlus } from './Navigation';

interface Proprietes {
  /** Present on a secondary device signed in to the LAN host. */
  wifi?: { etat: EtatSecondaire; client: ClientSecondaire };
  compte: Compte;
  structure: Structure;
  definirStructure: (structure: Structure) => void;
  affichage: Affichage;
  verrouiller: () => void;
}

export function Coquille({ compte, structure, definirStructure, affichage, verrouiller, wifi }: Proprietes) {
  const droits = useMemo(() => droitsDuRole(compte.role), [compte.role]);
  const secondaire = wifi !== undefined;
  const clientWifi = wifi?.client;
  const enLigneWifi = wifi?.etat.enLigne;
  const [nav, setNav] = useState<EtatNavigation>(ETAT_INITIAL);
  const navRef = useRef(nav);
  const [formation, setFormation] = useState(false);
  const [theme, setTheme] = useState<Theme>(() => lireTheme(compte.id));
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [compteurs, setCompteurs] = useState<Compteurs>({});
  const refTitre = useRef<HTMLHeadingElement>(null);
  const droitsRef = useRef(droits);
  droitsRef.current = droits;

  /** Applies a transition at once, so that two events in one task see each other. */
  const changer = useCallback((transition: (etat: EtatNavigation) => EtatNavigation) => {
    const suivant = transition(navRef.current);
    if (suivant === navRef.current) return;
    navRef.current = suivant;
    setNav(suivant);
  }, []);

  // Counts leave training records out, on the principal as on a secondary device.
  const recompter = useCallback(async () => {
    const r = await choisirDepot(secondaire, false).compter();
    if (r.ok) setCompteurs(r.compteurs); // otherwise the previous counts stay on screen
  }, [secondaire]);

  const ouvrirEcran = useCallback(
    (ecran: IdEcran, reset = false) =>
      changer((n) => naviguer(n, { type: 'ecran', ecran, reset }, droitsRef.current, secondaire)),
    [changer, secondaire],
  );
  const ouvrirModule = useCallback(
    (moduleId: string) => changer((n) => naviguer(n, { type: 'module', moduleId }, droitsRef.current, secondaire)),
    [changer, secondaire],
  );
  const retour = useCallback(() => {
    window.dispatchEvent(new Event('korval-back'));
  }, []);
  const basculerTheme = useCallback(() => {
    setTheme((t) => {
      const suivant = themeOppose(t);
      appliquerTheme(suivant, compte.id);
      return suivant;
    });
  }, [compte.id]);

  // Changes pulled from the LAN host change the dashboard's counts; on a secondary device,
  // every snapshot and queued change does.
  useEffect(() => coordinateurWifi().surChangementsTires(() => void recompter()), [recompter]);
  useEffect(() => clientWifi?.depot.abonner?.(() => void recompter()), [clientWifi, recompter]);

  // Settings saved: the LAN host gets them at once through one cycle (which ends by publishing).
  useEffect(() => {
    const surEnregistrement = () => coordinateurWifi().demanderCycle();
    window.addEventListener(EVENEMENT_STRUCTURE_ENREGISTREE, surEnregistrement);
    return () => window.removeEventListener(EVENEMENT_STRUCTURE_ENREGISTREE, surEnregistrement);
  }, []);

  // Arrival on a screen: recount on the dashboard, start at the top.
  useEffect(() => {
    if (nav.ecran === 'accueil') void recompter();
    window.scrollTo(0, 0);
  }, [nav.ecran, nav.visite, recompter]);

  useEffect(() => {
    const surRetour = () => {
      const etape = etapeRetour(navRef.current, {
        calendrier: document.querySelector('.korval-cal-popover') !== null,
        sauvegarde: document.querySelector(`.${CLASSE_DIALOGUE_SAUVEGARDE}`) !== null,
        conflits: lireConflits().length > 0,
      });
      if (etape === 'calendrier') return void window.dispatchEvent(new Event('korval-back-cal'));
      if (etape === 'sauvegarde') return void window.dispatchEvent(new Event(EVENEMENT_RETOUR_SAUVEGARDE));
      if (etape === 'conflits') return viderConflits();
      if (etape === 'garde') return changer(continuerSaisie);
      if (etape === 'tiroirs') return changer(fermerTiroirs);
      if (etape === 'module') {
        const evenement = new CustomEvent('korval-back-module', { cancelable: true });
        window.dispatchEvent(evenement);
        if (evenement.defaultPrevented) return;
        changer(depiler);
      }
    };
    window.addEventListener('korval-back', surRetour);
    return () => window.removeEventListener('korval-back', surRetour);
  }, [changer]);

  useLayoutEffect(() => {
    ajusterTitre(refTitre.current, affichage.telephone);
  }, [affichage.telephone, affichage.largeur, nav.ecran, nav.visite]);

  const contexte = useMemo<ContexteApplication>(
    () => ({
      compte,
      droits,
      secondaire,
      enLigneWifi,
      formation,
      definirFormation: setFormation,
      structure,
      definirStructure,
      telephone: affichage.telephone,
      ouvrirEcran,
      ouvrirModule,
      retour,
      signalerSousVue: (sousVue: SousVueModule) => changer((n) => (n.sousVue === sousVue ? n : { ...n, sousVue })),
      signalerModifie: (modifie: boolean) => changer((n) => (n.modifie === modifie ? n : { ...n, modifie })),
      // A change on the principal's screens also reaches the LAN host at once when it runs.
      rafraichirCompteurs: () => {
        void recompter();
        if (!secondaire) coordinateurWifi().demanderCycle();
      },
    }),
    [
      compte,
      droits,
      secondaire,
      enLigneWifi,
      formation,
      structure,
      definirStructure,
      affichage.telephone,
      ouvrirEcran,
      ouvrirModule,
      retour,
      changer,
      recompter,
    ],
  );

  const entree = registreEcrans[nav.ecran];
  const { classe, telephone, clavier } = affichage;
  const position = { ecran: nav.ecran, moduleId: nav.moduleId };
  const actions = { ouvrirEcran, ouvrirModule };
  const barreInferieure =
    telephone && entree.afficherBarreInferieure && !clavier && (nav.ecran !== 'module' || nav.sousVue === 'liste');
  const proprietesTiroir = {
    position,
    droits,
    secondaire,
    theme,
    actions,
    onTheme: () => {
      basculerTheme();
      changer(fermerTiroirs);
    },
    onVerrouiller: verrouiller,
    onFermer: () => changer(fermerTiroirs),
  };

  return (
    <ContexteApp.Provider value={contexte}>
      <div
        class={`korval-app korval-classe-${classe} ${barreInferieure ? 'avec-barre-inferieure' : ''} ${
          barreRepliee ? 'barre-repliee' : ''
        }`}
      >
        {wifi && <BandeauWifi etat={wifi.etat} client={wifi.client} />}
        <BandeauSauvegarde
          visible={!secondaire && (compte.role === 'proprietaire' || compte.role === 'gestionnaire')}
        />
        {formation && (
          <div class="korval-bandeau korval-bandeau-formation non-imprimable" role="status">
            <span>Mode formation — Données fictives isolées</span>
            <button type="button" class="korval-bouton compact" onClick={() => setFormation(false)}>
              Revenir au mode opérationnel
            </button>
          </div>
        )}
        <EnTete
          classe={classe}
          refTitre={refTitre}
          afficherRetour={nav.ecran !== 'accueil'}
          tiroirOuvert={nav.tiroirModules}
          barreRepliee={barreRepliee}
          theme={theme}
          afficherParametres={droits.peutGererParametres && !secondaire}
          identifiant={compte.identifiant}
          secondaire={secondaire}
          onRetour={retour}
          onMenu={() => changer((n) => basculerTiroir(n, 'modules'))}
          onReplier={() => setBarreRepliee((r) => !r)}
          onTheme={basculerTheme}
          onParametres={() => ouvrirEcran('parametres')}
          onVerrouiller={verrouiller}
        />
        {telephone && entree.afficherBarreContextuelle && (
          <BarreContextuelle
            titre={entree.titreDefaut}
            boutonAccueil={entree.afficherBoutonAccueil}
            onRetour={retour}
            onAccueil={() => ouvrirEcran('accueil', true)}
          />
        )}
        {nav.tiroirModules && <TiroirModules {...proprietesTiroir} />}
        <div class="korval-corps">
          {!telephone && !(classe === 'ordinateur' && barreRepliee) && (
            <BarreLaterale
              position={position}
              complete={classe === 'ordinateur'}
              droits={droits}
              secondaire={secondaire}
              actions={actions}
            />
          )}
          <main class="korval-principal" id="korval-principal">
            <Ecran nav={nav} compteurs={compteurs} />
          </main>
        </div>
        {nav.tiroirPlus && telephone && <TiroirPlus {...proprietesTiroir} />}
        {barreInferieure && (
          <BarreInferieure
            position={position}
            plusOuvert={nav.tiroirPlus}
            actions={actions}
            onPlus={() => changer((n) => basculerTiroir(n, 'plus'))}
          />
        )}
        <FenetreConflits utilisateur={compte.identifiant} onResolu={() => void recompter()} />
        {nav.enAttente && (
          <Dialogue
            nom="Quitter le formulaire en cours"
            titre="Modifications non enregistrées"
            onFermer={() => changer(continuerSaisie)}
          >
            <p>
              Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire
              ou quitter sans enregistrer ?
            </p>
            <div class="korval-modal-actions">
              <button type="button" class="korval-bouton" onClick={() => changer(continuerSaisie)}>
                Continuer la saisie
              </button>
              <button type="button" class="korval-bouton destructif" onClick={() => changer(quitterSansEnregistrer)}>
                Quitter sans enregistrer
              </button>
            </div>
          </Dialogue>
        )}
      </div>
    </ContexteApp.Provider>
  );
}
