// Sign-in and unlock screen of the principal device: account, PIN with six dots and a
// status text, every refusal message of the store announced to assistive technology.
import { useState } from 'preact/hooks';
import { IDENTITE } from '../../model/catalogue';
import { deverrouiller } from '../../store';
import type { Compte } from '../../store/types';
import { Icone } from '../composants/Icone';
import { EDITEUR, LOGO_APPLICATION } from '../configurationEditeur';
import { LONGUEUR_PIN, statutPin } from '../session/statutPin';
import { ChampPin } from './ChampPin';

export const SOUS_TITRE_VERROU = 'Session verrouillée — Déverrouillage local par PIN';

export function identifiantInitial(comptes: readonly Compte[]): string {
  return (comptes.find((c) => c.actif === true) ?? comptes[0])?.identifiant ?? '';
}

interface Proprietes {
  comptes: readonly Compte[];
  raison: string;
  onDeverrouille: (compte: Compte) => void;
}

export function EcranDeverrouillage({ comptes, raison, onDeverrouille }: Proprietes) {
  const actifs = comptes.filter((c) => c.actif === true);
  const [identifiant, setIdentifiant] = useState(() => identifiantInitial(comptes));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);

  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (verification) return;
    setVerification(true);
    let resultat: Awaited<ReturnType<typeof deverrouiller>>;
    try {
      resultat = await deverrouiller(identifiant, pin);
    } catch {
      resultat = { ok: false, message: 'Lecture des comptes impossible sur cet appareil.', viderPin: false };
    }
    setVerification(false);
    if (resultat.ok) return onDeverrouille(resultat.compte);
    setErreur(resultat.message);
    if (resultat.viderPin) setPin('');
  };

  return (
    <main class="korval-porte">
      <form class="korval-carte korval-carte-porte" onSubmit={soumettre} noValidate aria-labelledby="verrou-titre">
        <div class="korval-porte-logos">
          <img class="korval-logo-porte" src={LOGO_APPLICATION} alt={IDENTITE.nom} width={56} height={56} />
          <span class="korval-tuile-editeur">
            <img src={EDITEUR.logo} alt={EDITEUR.nom} height={34} />
          </span>
        </div>
        <h2 id="verrou-titre" class="korval-une-ligne korval-centre">
          {IDENTITE.nom}
        </h2>
        <p class="korval-attenue korval-centre">{raison || SOUS_TITRE_VERROU}</p>

        <div class="korval-pile-champs">
          <div class="korval-champ">
            <label for="verrou-compte">Compte *</label>
            {actifs.length > 1 ? (
              <select
                id="verrou-compte"
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.currentTarget.value);
                  setErreur('');
                }}
              >
                {actifs.map((c) => (
                  <option key={c.id} value={c.identifiant}>
                    {`${c.nom_complet} (${c.identifiant})`}
                  </option>
                ))}
              </select>
            ) : (
              <input
                id="verrou-compte"
                type="text"
                autoComplete="username"
                value={identifiant}
                onInput={(e) => {
                  setIdentifiant(e.currentTarget.value);
                  setErreur('');
                }}
              />
            )}
          </div>
          <div class="korval-champ">
            <label for="verrou-pin">Code PIN (6 chiffres) *</label>
            <ChampPin
              id="verrou-pin"
              valeur={pin}
              onValeur={(p) => {
                setPin(p);
                setErreur('');
              }}
              autoComplete="current-password"
              placeholder="••••••"
              autoFocus
              decritPar="verrou-statut"
              disabled={verification}
            />
            <div class="korval-points-pin" aria-hidden="true">
              {Array.from({ length: LONGUEUR_PIN }, (_, i) => (
                <span key={i} class={i < pin.length ? 'plein' : ''} />
              ))}
            </div>
            <p id="verrou-statut" class="korval-statut-pin" aria-live="polite">
              {statutPin(pin, verification)}
            </p>
          </div>
        </div>

        <div role="alert" class="korval-zone-erreur">
          {erreur && <p class="korval-message erreur">{erreur}</p>}
        </div>
        <button type="submit" class="korval-bouton primaire pleine-largeur" disabled={verification}>
          <Icone nom="cadenas" taille={18} />
          {verification ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
