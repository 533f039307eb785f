// Audit journal screen: the 80 newest entries, read once on arrival, and the chain check.
import { useEffect, useState } from 'preact/hooks';
import { lireDernieresEntrees, verifierJournal } from '../../store';
import type { EntreeJournal, VerificationJournal } from '../../store/types';
import { Icone } from '../composants/Icone';

export const horodatageAffiche = (iso: string) => String(iso).replace('T', ' ').slice(0, 19);

export function texteVerification(v: VerificationJournal): string {
  return v.intact
    ? `Chaîne SHA-256 intacte (${v.total} entrées).`
    : `Anomalie détectée à l'index ${v.anomalieIndex ?? 0}.`;
}

export function Journal() {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [verification, setVerification] = useState<VerificationJournal | null>(null);
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');

  useEffect(() => {
    lireDernieresEntrees(80)
      .then(setEntrees)
      .catch(() => {
        setEntrees([]);
        setErreur("Le journal n'a pas pu être lu.");
      });
  }, []);

  const verifier = async () => {
    setEnCours(true);
    try {
      setVerification(await verifierJournal());
      setErreur('');
    } catch {
      setErreur("La vérification du journal n'a pas pu être menée.");
    }
    setEnCours(false);
  };

  return (
    <section class="korval-ecran" aria-labelledby="journal-titre">
      <div class="korval-carte">
        <div class="korval-ligne-titre">
          <div class="korval-ligne-titre-texte">
            <h2 id="journal-titre">Journal d'audit chaîné (SHA-256)</h2>
            <p class="korval-attenue">Les 80 entrées les plus récentes, de la plus récente à la plus ancienne.</p>
          </div>
          <div class="korval-ligne-titre-actions">
            <button type="button" class="korval-bouton primaire" disabled={enCours} onClick={verifier}>
              <Icone nom="check" taille={18} />
              Vérifier l'intégrité SHA-256
            </button>
          </div>
        </div>
        <div aria-live="polite">
          {verification && (
            <p class={`korval-message ${verification.intact ? 'succes' : 'erreur'}`} role="status">
              {texteVerification(verification)}
            </p>
          )}
          {erreur && (
            <p class="korval-message erreur" role="alert">
              {erreur}
            </p>
          )}
        </div>
        <div class="korval-tableau-defilant" tabIndex={0} aria-label="Entrées du journal">
          <table class="korval-tableau">
            <thead>
              <tr>
                <th scope="col">Horodatage UTC</th>
                <th scope="col">Utilisateur</th>
                <th scope="col">Action</th>
                <th scope="col">Cible</th>
                <th scope="col">Empreinte</th>
              </tr>
            </thead>
            <tbody>
              {(entrees ?? []).map((e) => (
                <tr key={e.id}>
                  <td class="korval-nowrap">{horodatageAffiche(e.horodatage)}</td>
                  <td>{e.utilisateur}</td>
                  <td>
                    <span class="korval-code-action">{e.action}</span>
                  </td>
                  <td class="korval-cible">{e.cible}</td>
                  <td class="korval-mono">{String(e.hash_courant).slice(0, 12)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </div>
    </section>
  );
}
