// Join and collaborator sign-in screen of a secondary device: the invitation code, or a direct
// sign-in, and on the first access the replacement of the owner-given password and PIN. The
// fields keep their values after any refusal; one request runs at a time.
import { useReducer } from 'preact/hooks';
import { IDENTITE } from '../../model/catalogue';
import { agentNavigateur } from '../../platform/page';
import {
  connecter,
  libelleAppareil,
  validerCode,
  type ReponseConnexion,
  type SaisieConnexion,
} from '../../team/secondaire';
import { LOGO_APPLICATION } from '../configurationEditeur';
import { ChampPin } from './ChampPin';
import { codePropre, etatRejoindreInitial, reduireRejoindre } from './etatRejoindre';
import './rejoindre.css';

interface Proprietes {
  appNom: string;
  structureNom: string;
  invite: string;
  message: string;
  /** Stores the token the moment an answer carries one. */
  onJeton: (token: string) => void;
  onConnecte: (reponse: ReponseConnexion) => void;
}

export function EcranRejoindre({ appNom, structureNom, invite, message, onJeton, onConnecte }: Proprietes) {
  const [etat, envoi] = useReducer(reduireRejoindre, { invite, message }, etatRejoindreInitial);
  const { onglet, code, saisie, connu, information, erreur, occupe, progression } = etat;
  const changer = (cle: keyof SaisieConnexion, valeur: string) => envoi({ type: 'champ', cle, valeur });

  const soumettreCode = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    envoi({ type: 'envoi', requete: 'code' });
    const r = await validerCode(code, libelleAppareil(agentNavigateur()));
    if (r.erreur !== undefined) return envoi({ type: 'reponse', erreur: r.erreur });
    envoi({ type: 'codeAccepte', connu: r.connu, identifiant: r.identifiant, information: r.information });
  };

  const soumettreConnexion = async (e: Event) => {
    e.preventDefault();
    if (occupe) return;
    envoi({ type: 'envoi', requete: 'connexion' });
    const r = await connecter(saisie, connu, libelleAppareil(agentNavigateur()), {
      hachage: (fait, total) =>
        envoi({ type: 'progression', texte: `Calcul sécurisé des empreintes (${fait}/${total})…` }),
      jeton: onJeton,
    });
    envoi({ type: 'reponse', erreur: r.erreur, connu: r.connu });
    if (r.erreur === undefined) onConnecte(r.reponse);
  };

  const ouvrirInvitation = () => envoi({ type: 'onglet', onglet: 'invitation' });
  const ouvrirConnexionDirecte = () => envoi({ type: 'onglet', onglet: 'connexion' });

  const codeValide = connu.code !== '';
  const premier = connu.premierAcces;
  const titre = onglet === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur';

  return (
    <main class="korval-porte">
      <section class="korval-carte korval-carte-porte korval-rejoindre" aria-labelledby="rejoindre-titre">
        <div class="korval-porte-logos">
          <img class="korval-logo-porte" src={LOGO_APPLICATION} alt={IDENTITE.nom} width={56} height={56} />
        </div>
        <h2 id="rejoindre-titre" class="korval-centre">
          {titre}
        </h2>
        <p class="korval-attenue korval-centre">
          {appNom || IDENTITE.nom} · {structureNom || "Réseau Wi-Fi local de l'équipe"}
        </p>

        <div class="korval-rejoindre-onglets" role="group" aria-label="Mode de connexion">
          <button
            type="button"
            class={`korval-bouton${onglet === 'invitation' ? ' primaire' : ''}`}
            aria-pressed={onglet === 'invitation'}
            disabled={occupe}
            onClick={ouvrirInvitation}
          >
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            class={`korval-bouton${onglet === 'connexion' ? ' primaire' : ''}`}
            aria-pressed={onglet === 'connexion'}
            disabled={occupe}
            onClick={ouvrirConnexionDirecte}
          >
            Connexion directe
          </button>
        </div>

        {information && (
          <p class="korval-message info" data-testid="rejoindre-information">
            {information}
          </p>
        )}
        <div role="alert" class="korval-zone-erreur">
          {erreur && <p class="korval-message erreur">{erreur}</p>}
        </div>

        {onglet === 'invitation' ? (
          <form onSubmit={soumettreCode} noValidate>
            <p>
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de
              l'appareil maître.
            </p>
            <div class="korval-champ">
              <label for="rejoindre-code">Code d'invitation à 6 chiffres *</label>
              <input
                id="rejoindre-code"
                type="text"
                inputMode="numeric"
                autoComplete="one-time-code"
                maxLength={6}
                placeholder="000000"
                value={code}
                onInput={(e) => {
                  const propre = codePropre(e.currentTarget.value);
                  if (e.currentTarget.value !== propre) e.currentTarget.value = propre;
                  envoi({ type: 'code', valeur: propre });
                }}
              />
            </div>
            <button type="submit" class="korval-bouton primaire pleine-largeur" disabled={occupe}>
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form onSubmit={soumettreConnexion} noValidate>
            {connu.nom && <p>Collaborateur : {connu.nom}</p>}
            <div class="korval-pile-champs">
              <div class="korval-champ">
                <label for="rejoindre-identifiant">Identifiant collaborateur *</label>
                <input
                  id="rejoindre-identifiant"
                  type="text"
                  autoComplete="username"
                  autoCapitalize="none"
                  readOnly={codeValide}
                  value={saisie.identifiant}
                  onInput={(e) => {
                    changer('identifiant', e.currentTarget.value);
                  }}
                />
              </div>
              {connu.aMotDePasse && (
                <div class="korval-champ">
                  <label for="rejoindre-mdp">
                    {premier ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *'}
                  </label>
                  <input
                    id="rejoindre-mdp"
                    type="password"
                    autoComplete="current-password"
                    value={saisie.motDePasse}
                    onInput={(e) => changer('motDePasse', e.currentTarget.value)}
                  />
                </div>
              )}
              <div class="korval-champ">
                <label for="rejoindre-pin">
                  {premier ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *'}
                </label>
                <ChampPin
                  id="rejoindre-pin"
                  valeur={saisie.pin}
                  onValeur={(p) => changer('pin', p)}
                  autoComplete="current-password"
                  placeholder="••••••"
                />
              </div>
            </div>
            {premier && (
              <fieldset class="korval-rejoindre-premier">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                <div class="korval-pile-champs">
                  <div class="korval-champ">
                    <label for="rejoindre-nouveau-mdp">Nouveau mot de passe personnel (6+ car.) *</label>
                    <input
                      id="rejoindre-nouveau-mdp"
                      type="password"
                      autoComplete="new-password"
                      value={saisie.nouveauMotDePasse}
                      onInput={(e) => changer('nouveauMotDePasse', e.currentTarget.value)}
                    />
                  </div>
                  <div class="korval-champ">
                    <label for="rejoindre-confirmation-mdp">Confirmer le nouveau mot de passe *</label>
                    <input
                      id="rejoindre-confirmation-mdp"
                      type="password"
                      autoComplete="new-password"
                      value={saisie.confirmationMotDePasse}
                      onInput={(e) => changer('confirmationMotDePasse', e.currentTarget.value)}
                    />
                  </div>
                  <div class="korval-champ">
                    <label for="rejoindre-nouveau-pin">Nouveau PIN (6 chiffres) *</label>
                    <ChampPin
                      id="rejoindre-nouveau-pin"
                      valeur={saisie.nouveauPin}
                      onValeur={(p) => changer('nouveauPin', p)}
                      autoComplete="new-password"
                      placeholder="••••••"
                    />
                  </div>
                  <div class="korval-champ">
                    <label for="rejoindre-confirmation-pin">Confirmer le nouveau PIN *</label>
                    <ChampPin
                      id="rejoindre-confirmation-pin"
                      valeur={saisie.confirmationPin}
                      onValeur={(p) => changer('confirmationPin', p)}
                      autoComplete="new-password"
                      placeholder="••••••"
                    />
                  </div>
                </div>
              </fieldset>
            )}
            <p class="korval-statut-pin" role="status" aria-live="polite">
              {progression}
            </p>
            <button type="submit" class="korval-bouton primaire pleine-largeur" disabled={occupe}>
              {occupe
                ? 'Authentification sécurisée...'
                : premier
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </section>
    </main>
  );
}
