// Dashboard: organisation greeting, record counts (training records never counted), the
// example button for an empty principal database, and one-tap access to the five modules.
import { useState } from 'preact/hooks';
import { MODULES } from '../../model/catalogue';
import { paysParCode } from '../../model/pays';
import { choisirDepot, libelleRole } from '../../store';
import { Icone } from '../composants/Icone';
import { useContexteApplication } from '../contexte';
import type { Compteurs } from '../../store';
import { CarteJournee } from '../journee/CarteJournee';
import { LigneSauvegardeAccueil } from '../sauvegardes/BandeauSauvegarde';

export function totalFiches(compteurs: Compteurs): number {
  return MODULES.reduce((somme, m) => somme + (compteurs[m.id] ?? 0), 0);
}

/** The example button: empty total, principal device, an account that may write. */
export function boutonExemplesVisible(total: number, secondaire: boolean, peutEcrire: boolean): boolean {
  return total === 0 && !secondaire && peutEcrire;
}

export function Accueil({ compteurs }: { compteurs: Compteurs }) {
  const ctx = useContexteApplication();
  const { structure, compte, droits, secondaire, telephone } = ctx;
  const [chargement, setChargement] = useState(false);
  const [message, setMessage] = useState('');
  const total = totalFiches(compteurs);
  const pays = paysParCode(structure.paysCode);
  const role = libelleRole(compte.role);

  const charger = async () => {
    setChargement(true);
    setMessage('');
    const r = await choisirDepot(secondaire, false).chargerExemples(compte.identifiant);
    if (!r.ok) setMessage("Les exemples n'ont pas pu être chargés.");
    setChargement(false);
    ctx.rafraichirCompteurs();
  };

  return (
    <section class="korval-ecran korval-accueil" aria-labelledby="accueil-titre">
      <div class="korval-ligne-titre">
        <div class="korval-ligne-titre-texte">
          <h2 id="accueil-titre">Tableau de bord — {structure.nomOrganisme}</h2>
          {telephone ? (
            <div class="korval-puces">
              <span class="korval-puce">
                {pays.nom} · {structure.devise}
              </span>
              <span class="korval-puce">
                {compte.nom_complet} ({role})
              </span>
            </div>
          ) : (
            <p class="korval-attenue">
              {pays.nom} · {structure.devise} · Session : <strong>{compte.nom_complet}</strong> ({role})
            </p>
          )}
          <LigneSauvegardeAccueil
            visible={!secondaire && (compte.role === 'proprietaire' || compte.role === 'gestionnaire')}
          />
        </div>
        <div class="korval-ligne-titre-actions">
          {boutonExemplesVisible(total, secondaire, droits.peutEcrire) && (
            <button type="button" class="korval-bouton primaire" disabled={chargement} onClick={charger}>
              <Icone nom="ajouter" taille={18} />
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" class="korval-bouton" onClick={() => ctx.ouvrirEcran('aide')}>
            <Icone nom="aide" taille={18} />
            Guide interactif
          </button>
        </div>
      </div>
      {message && (
        <p class="korval-message erreur" role="alert">
          {message}
        </p>
      )}

      <div class="korval-chiffres">
        <div class="korval-carte korval-chiffre">
          <span class="korval-chiffre-libelle">Total enregistrements</span>
          <strong class="korval-chiffre-valeur" data-testid="total-enregistrements">
            {total}
          </strong>
        </div>
        <div class="korval-carte korval-chiffre">
          <span class="korval-chiffre-libelle">Modules intégrés</span>
          <strong class="korval-chiffre-valeur">{MODULES.length}</strong>
        </div>
        {secondaire && (
          <div class="korval-carte korval-chiffre">
            <span class="korval-chiffre-libelle">Mode collaborateur</span>
            <strong class="korval-chiffre-valeur petite">
              {ctx.enLigneWifi !== false ? 'Wi-Fi synchronisé' : 'Hors ligne'}
            </strong>
          </div>
        )}
      </div>

      <CarteJournee compteurs={compteurs} />

      <h3 class="korval-titre-section">Accès rapide aux cinq modules</h3>
      <div class="korval-acces-rapide">
        {MODULES.map((m) => (
          <button
            key={m.id}
            type="button"
            class="korval-carte korval-acces-module"
            onClick={() => ctx.ouvrirModule(m.id)}
          >
            <span class="korval-acces-icone">
              <Icone nom={m.icone} taille={22} />
            </span>
            <span class="korval-acces-nom">{telephone ? m.nomCourt : m.nom}</span>
            <span class="korval-badge gris">{compteurs[m.id] ?? 0}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
