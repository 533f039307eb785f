// The conflict window, drawn above whatever screen is open while conflicts are pending: the
// first one side by side, field by field, and the three choices. It reads the pending list
// itself, so any producer (package import, the secondary-device client) only appends to it.
import { useEffect, useState } from 'preact/hooks';
import { ecouterConflits, lireConflits, resoudreConflit, viderConflits, type ChoixConflit } from '../../sync';
import { Dialogue } from '../composants/Dialogue';
import { badgeSource, lignesComparaison, nomModuleDeTable, titreConflits, versionAffichee } from './comparaison';
import './conflits.css';

interface Proprietes {
  /** Identifiant of the signed-in account, for the journal ("proprietaire" when empty). */
  utilisateur: string;
  /** After a settled conflict: the shell recounts the dashboard. */
  onResolu?: () => void;
}

export function FenetreConflits({ utilisateur, onResolu }: Proprietes) {
  const [liste, setListe] = useState(lireConflits);
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');
  useEffect(() => ecouterConflits(setListe), []);

  const conflit = liste[0];
  useEffect(() => setErreur(''), [conflit]);
  if (!conflit) return null;

  const choisir = async (choix: ChoixConflit) => {
    setEnCours(true);
    setErreur('');
    const r = await resoudreConflit(conflit, choix, utilisateur || 'proprietaire');
    setEnCours(false);
    if (!r.ok) setErreur(r.message);
    else onResolu?.();
  };
  const reporter = () => {
    if (!enCours) viderConflits();
  };

  const lignes = lignesComparaison(conflit);
  const enteteLocal = `Ma version locale (v${versionAffichee(conflit.local)})`;
  const enteteDistant = `Version distante / Maître (v${versionAffichee(conflit.distant)})`;
  return (
    <Dialogue nom="Résolution de conflit de synchronisation" onFermer={reporter} classe="korval-fenetre-conflits">
      <div class="korval-conflit-entete">
        <h2 class="korval-modal-titre">{titreConflits(liste.length)}</h2>
        <button type="button" class="korval-bouton compact" disabled={enCours} onClick={reporter}>
          Reporter
        </button>
      </div>
      <p class="korval-conflit-fiche">
        Module : {nomModuleDeTable(conflit.table)} · Fiche <code>{conflit.id.slice(0, 12)}</code>{' '}
        <span class={`korval-badge ${conflit.source === 'wifi' ? 'orange' : ''}`}>{badgeSource(conflit.source)}</span>
      </p>
      <p class="korval-attenue">
        Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la
        version à conserver : aucune donnée n'est écrasée silencieusement.
      </p>
      <div class="korval-tableau-defilant" tabIndex={0} aria-label="Comparaison des deux versions">
        <table class="korval-tableau korval-tableau-conflit">
          <thead>
            <tr>
              <th scope="col">Champ</th>
              <th scope="col">{enteteLocal}</th>
              <th scope="col">{enteteDistant}</th>
            </tr>
          </thead>
          <tbody>
            {lignes.map((l) => (
              <tr key={l.cle} class={l.differe ? 'korval-conflit-differe' : undefined}>
                <th scope="row">{l.libelle}</th>
                <td data-entete={enteteLocal}>{l.local}</td>
                <td data-entete={enteteDistant}>{l.distant}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {erreur && (
        <p class="korval-message erreur" role="alert">
          {erreur}
        </p>
      )}
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" disabled={enCours} onClick={() => void choisir('distant')}>
          Prendre la version distante
        </button>
        <button type="button" class="korval-bouton primaire" disabled={enCours} onClick={() => void choisir('local')}>
          Garder ma version locale
        </button>
      </div>
    </Dialogue>
  );
}
