// First-start owner set-up, in two steps. The draft survives reloads in local storage
// (never the PIN); a successful creation removes it.
import { useState } from 'preact/hooks';
import { IDENTITE } from '../../model/catalogue';
import { paysParCode } from '../../model/pays';
import { creerProprietaire, structurePourPays, STRUCTURE_DEFAUT } from '../../store';
import type { Compte, Structure } from '../../store/types';
import { ChoixPays } from '../composants/ChoixPays';
import { Icone } from '../composants/Icone';
import { effacerBrouillon, ecrireBrouillon, lireBrouillon, type BrouillonInitialisation } from '../session/brouillon';
import { ChampPin } from './ChampPin';

export const MSG_IDENTIFIANT_OBLIGATOIRE = "L'identifiant Propriétaire est obligatoire.";
export const MSG_PIN_SIX_CHIFFRES = 'Le code PIN doit comporter exactement 6 chiffres.';

/** The settings record written with the owner account. */
export function structureInitiale(b: BrouillonInitialisation): Structure {
  return {
    ...STRUCTURE_DEFAUT,
    nomOrganisme: b.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    ...structurePourPays(paysParCode(b.paysCode).code),
    villeSignature: b.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

export function EcranInitialisation({ onCree }: { onCree: (compte: Compte, structure: Structure) => void }) {
  const [brouillon, setBrouillon] = useState<BrouillonInitialisation>(lireBrouillon);
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);

  const modifier = (changement: Partial<BrouillonInitialisation>) => {
    const suivant = { ...brouillon, ...changement };
    setBrouillon(suivant);
    ecrireBrouillon(suivant);
    // An error goes as soon as what it points at is put right, and with the step it was shown on.
    if (changement.etape !== undefined && changement.etape !== brouillon.etape) setErreur('');
    if (erreur === MSG_IDENTIFIANT_OBLIGATOIRE && suivant.identifiant.trim()) setErreur('');
  };
  const changerPin = (valeur: string) => {
    setPin(valeur);
    if (erreur === MSG_PIN_SIX_CHIFFRES && /^[0-9]{6}$/.test(valeur)) setErreur('');
  };
  const champ = (cle: 'identifiant' | 'nomOrganisme' | 'villeSignature' | 'signataireNom' | 'signataireFonction') => ({
    value: brouillon[cle],
    onInput: (e: Event) => modifier({ [cle]: (e.currentTarget as HTMLInputElement).value }),
  });

  const soumettre = async (e: Event) => {
    e.preventDefault();
    if (enCours) return;
    const identifiant = brouillon.identifiant.trim();
    if (!identifiant) return setErreur(MSG_IDENTIFIANT_OBLIGATOIRE);
    if (!/^[0-9]{6}$/.test(pin)) return setErreur(MSG_PIN_SIX_CHIFFRES);
    setErreur('');
    setEnCours(true);
    const structure = structureInitiale(brouillon);
    try {
      const compte = await creerProprietaire(identifiant, pin, structure);
      effacerBrouillon();
      onCree(compte, structure);
    } catch (err) {
      setEnCours(false);
      setErreur(err instanceof Error && err.message ? err.message : 'La création du compte a échoué.');
    }
  };

  const etape = brouillon.etape === 2 ? 2 : 1;
  return (
    <main class="korval-porte">
      <form class="korval-carte korval-carte-porte" onSubmit={soumettre} noValidate aria-labelledby="init-titre">
        <div class="korval-porte-entete">
          <img class="korval-logo-porte" src="favicon.svg" alt="" width={52} height={52} />
          <div class="korval-porte-titres">
            <h2 id="init-titre" class="korval-une-ligne">
              {IDENTITE.nom}
            </h2>
            <p class="korval-attenue">Initialisation de l'appareil maître</p>
          </div>
        </div>
        <ol class="korval-etapes" aria-label="Étapes">
          <li class={etape === 1 ? 'actuelle' : ''} aria-current={etape === 1 ? 'step' : undefined}>
            <span>1</span> Compte
          </li>
          <li class={etape === 2 ? 'actuelle' : ''} aria-current={etape === 2 ? 'step' : undefined}>
            <span>2</span> Structure
          </li>
        </ol>

        {etape === 1 ? (
          <div class="korval-pile-champs">
            <div class="korval-champ">
              <label for="init-identifiant">Identifiant du Propriétaire *</label>
              <input id="init-identifiant" type="text" autoComplete="username" {...champ('identifiant')} />
            </div>
            <div class="korval-champ">
              <label for="init-pin">Code PIN personnel (6 chiffres) *</label>
              <ChampPin
                id="init-pin"
                valeur={pin}
                onValeur={changerPin}
                autoComplete="new-password"
                placeholder="••••••"
              />
            </div>
            <div class="korval-champ">
              <label for="init-pays">Pays et devise (CFA / RDC hors ligne) *</label>
              <ChoixPays id="init-pays" code={brouillon.paysCode} onChange={(code) => modifier({ paysCode: code })} />
            </div>
          </div>
        ) : (
          <div class="korval-pile-champs">
            <div class="korval-rangee" style={{ gridTemplateColumns: '65fr 35fr' }}>
              <div class="korval-champ">
                <label for="init-structure">Nom de votre structure</label>
                <input id="init-structure" type="text" autoComplete="organization" {...champ('nomOrganisme')} />
              </div>
              <div class="korval-champ">
                <label for="init-ville">Ville de signature</label>
                <input id="init-ville" type="text" {...champ('villeSignature')} />
              </div>
            </div>
            <div class="korval-rangee" style={{ gridTemplateColumns: '60fr 40fr' }}>
              <div class="korval-champ">
                <label for="init-signataire">Nom complet du signataire</label>
                <input id="init-signataire" type="text" autoComplete="name" {...champ('signataireNom')} />
              </div>
              <div class="korval-champ">
                <label for="init-fonction">Fonction du signataire</label>
                <input id="init-fonction" type="text" {...champ('signataireFonction')} />
              </div>
            </div>
          </div>
        )}

        <div class="korval-porte-actions">
          {etape === 1 ? (
            <button type="button" class="korval-bouton" onClick={() => modifier({ etape: 2 })}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" class="korval-bouton" onClick={() => modifier({ etape: 1 })}>
              <Icone nom="chevron-gauche" taille={18} />
              Précédent
            </button>
          )}
          <button type="submit" class="korval-bouton primaire" disabled={enCours}>
            <Icone nom="check" taille={18} />
            Créer le compte et démarrer
          </button>
        </div>
        {/* Under the buttons: an error that appears does not move them from under the pointer. */}
        {erreur && (
          <p class="korval-message erreur" role="alert">
            {erreur}
          </p>
        )}
      </form>
    </main>
  );
}
