// Root of the user interface: loading text, then exactly one gate screen (set-up, sign-in,
// join) or the shell for the signed-in account. Owns the session lock (manual, inactivity,
// background) and re-applies the theme and form preferences when the account changes.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { IDENTITE } from '../model/catalogue';
import { maintenant } from '../platform/horloge';
import {
  lireComptes,
  lireIdSession,
  lireStructure,
  oublierSession,
  situationDemarrage,
  STRUCTURE_DEFAUT,
} from '../store';
import type { Compte, Structure } from '../store/types';
import { appliquerAffichageFormulaire, lireAffichageFormulaire } from './affichage/preferences';
import { appliquerTheme, lireTheme } from './affichage/theme';
import { useAffichage } from './affichage/useAffichage';
import { Coquille } from './coquille/Coquille';
import { EcranDeverrouillage } from './portes/EcranDeverrouillage';
import { EcranInitialisation } from './portes/EcranInitialisation';
import { EcranRejoindre } from './portes/EcranRejoindre';
import { EnTeteSimple } from './portes/EnTeteSimple';
import {
  arrierePlanEcoule,
  inactiviteEcoulee,
  INTERVALLE_CONTROLE_MS,
  RAISON_ARRIERE_PLAN,
  RAISON_INACTIVITE,
  RAISON_MANUELLE,
} from './session/inactivite';
import { indicesPage } from './session/modeAppareil';
import { modifierEtatEquipe } from '../team/etatEquipe';
import { coordinateurWifi } from '../team/serveurWifi';
import { demarrerSauvegardesAuto } from './sauvegardes/service';
import {
  creerClientSecondaire,
  detecterModeSecondaire,
  ETAT_SECONDAIRE_INITIAL,
  type ClientSecondaire,
  type EtatSecondaire,
} from '../team/secondaire';
import { definirDepotSecondaire } from '../store';
import { activerRetourNavigateur } from '../platform/historique';
import { repeter } from '../platform/minuterie';

type Phase =
  | { etat: 'chargement' }
  | { etat: 'erreur'; message: string }
  | { etat: 'secondaire'; client: ClientSecondaire }
  | { etat: 'initialisation' }
  | { etat: 'verrouille'; comptes: Compte[]; raison: string }
  | { etat: 'ouvert'; compte: Compte };

const tempsMs = () => maintenant().getTime();

/** The theme and preferences in use pass to the account that signs in (device settings). */
function adopterCompte(compte: Compte): void {
  appliquerTheme(lireTheme(), compte.id);
  appliquerAffichageFormulaire(lireAffichageFormulaire(), compte.id);
}

/** The signed-in collaborator's theme and preferences, kept per account on this device. */
function adopterCompteWifi(compte: Compte): Compte {
  adopterCompte(compte);
  return compte;
}

export function Application() {
  const [phase, setPhase] = useState<Phase>({ etat: 'chargement' });
  const [structure, setStructure] = useState<Structure>(STRUCTURE_DEFAUT);
  const derniereActivite = useRef(tempsMs());
  const masqueDepuis = useRef<number | null>(null);
  const [wifi, setWifi] = useState<EtatSecondaire>(ETAT_SECONDAIRE_INITIAL);
  const clientWifi = phase.etat === 'secondaire' ? phase.client : null;
  const compteWifi = clientWifi ? wifi.compte : null;
  const affichage = useAffichage(phase.etat === 'ouvert' ? phase.compte.id : compteWifi?.id);

  useEffect(() => {
    void (async () => {
      const mode = await detecterModeSecondaire(indicesPage());
      if (mode.mode === 'secondaire') {
        // Served by the principal's LAN host: its local accounts, lock, set-up and LAN
        // coordination are never used here.
        const client = creerClientSecondaire();
        client.entrer(mode.info, mode.invite);
        definirDepotSecondaire(client.depot);
        client.ecouter(setWifi);
        activerRetourNavigateur(() => window.dispatchEvent(new Event('korval-back')));
        await client.reprendreSession();
        setWifi(client.etat);
        setPhase({ etat: 'secondaire', client });
        return;
      }
      try {
        const comptes = await lireComptes();
        const situation = situationDemarrage(comptes, lireIdSession());
        const structureLue = await lireStructure();
        setStructure(structureLue);
        // The LAN host may already run (the web view reloaded): its cycle resumes at once and
        // keeps running behind the lock screen.
        modifierEtatEquipe({ structure: structureLue });
        void coordinateurWifi().demarrer();
        demarrerSauvegardesAuto();
        if (situation.etat === 'installation') setPhase({ etat: 'initialisation' });
        else if (situation.etat === 'connecte') {
          adopterCompte(situation.compte);
          derniereActivite.current = tempsMs();
          setPhase({ etat: 'ouvert', compte: situation.compte });
        } else setPhase({ etat: 'verrouille', comptes, raison: situation.raison });
      } catch {
        setPhase({
          etat: 'erreur',
          message: "La base de données locale n'a pas pu être ouverte. Fermez puis relancez l'application.",
        });
      }
    })();
  }, []);

  const verrouiller = useCallback(async (raison: string) => {
    oublierSession();
    masqueDepuis.current = null;
    let comptes: Compte[] = [];
    try {
      comptes = await lireComptes();
    } catch {
      /* the lock screen still shows, with an empty account input */
    }
    setPhase({ etat: 'verrouille', comptes, raison });
  }, []);

  const ouvrir = useCallback((compte: Compte) => {
    adopterCompte(compte);
    derniereActivite.current = tempsMs();
    masqueDepuis.current = null;
    setPhase({ etat: 'ouvert', compte });
  }, []);

  const ouvert = phase.etat === 'ouvert';
  useEffect(() => {
    if (!ouvert) return;
    const activite = () => {
      derniereActivite.current = tempsMs();
    };
    const arreterControle = repeter(() => {
      if (inactiviteEcoulee(derniereActivite.current, tempsMs())) void verrouiller(RAISON_INACTIVITE);
    }, INTERVALLE_CONTROLE_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        masqueDepuis.current = tempsMs();
        return;
      }
      if (arrierePlanEcoule(masqueDepuis.current, tempsMs())) void verrouiller(RAISON_ARRIERE_PLAN);
      else masqueDepuis.current = null;
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      arreterControle();
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [ouvert, verrouiller]);

  const connecteWifi = compteWifi !== null;
  useEffect(() => {
    if (!connecteWifi || !clientWifi) return;
    const activite = () => clientWifi.noterActivite();
    const visibilite = () => clientWifi.changerVisibilite(document.visibilityState === 'hidden');
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [connecteWifi, clientWifi]);
  const compteAffiche = useMemo(() => compteWifi && adopterCompteWifi(compteWifi), [compteWifi]);

  if (phase.etat === 'chargement') return <p class="korval-chargement">Chargement de {IDENTITE.nom}...</p>;
  if (phase.etat === 'secondaire' && compteAffiche) {
    const client = phase.client;
    return (
      <Coquille
        compte={compteAffiche}
        structure={wifi.structure}
        definirStructure={setStructure}
        affichage={affichage}
        verrouiller={() => client.deconnecter()}
        wifi={{ etat: wifi, client }}
      />
    );
  }
  if (phase.etat === 'ouvert') {
    return (
      <Coquille
        compte={phase.compte}
        structure={structure}
        definirStructure={setStructure}
        affichage={affichage}
        verrouiller={() => void verrouiller(RAISON_MANUELLE)}
      />
    );
  }
  return (
    <div class="korval-app korval-app-porte">
      <EnTeteSimple />
      {phase.etat === 'erreur' && (
        <main class="korval-porte">
          <p class="korval-carte korval-carte-porte korval-message erreur" role="alert">
            {phase.message}
          </p>
        </main>
      )}
      {phase.etat === 'secondaire' && (
        <EcranRejoindre
          appNom={wifi.info?.app_nom ?? ''}
          structureNom={wifi.info?.structure_nom ?? ''}
          invite={wifi.invite}
          message={wifi.message}
          key={wifi.message}
          onJeton={(token) => phase.client.enregistrerJeton(token)}
          onConnecte={(reponse) => {
            phase.client.adopterConnexion(reponse);
            void phase.client.rafraichirSnapshot();
          }}
        />
      )}
      {phase.etat === 'initialisation' && (
        <EcranInitialisation
          onCree={(compte, s) => {
            setStructure(s);
            ouvrir(compte);
          }}
        />
      )}
      {phase.etat === 'verrouille' && (
        <EcranDeverrouillage comptes={phase.comptes} raison={phase.raison} onDeverrouille={ouvrir} />
      )}
    </div>
  );
}
