// The settings card of the automatic sealed backups (owner only, desktop only): the backup
// phrase set once (or changed), the second place on a removable drive, "Sauvegarder
// maintenant" with its progress, and the list of the files of each place.
import { useCallback, useEffect, useState } from 'preact/hooks';
import type { SupportAmovible } from '../../platform/dossiersSauvegarde';
import { maintenant } from '../../platform/horloge';
import {
  enMegaOctets,
  LIEU_DOCUMENTS,
  LONGUEUR_MIN_PHRASE,
  MSG_PHRASE_COURTE,
  prochaineSauvegarde,
  type SauvegardeListee,
} from '../../sync';
import { sauvegardesAuto, useSauvegardesAuto } from './service';

const date = (ms: number) => new Date(ms).toLocaleString('fr-FR', { dateStyle: 'short', timeStyle: 'short' });

function depuis(ms: number, maintenantMs: number): string {
  const minutes = Math.max(0, Math.round((maintenantMs - ms) / 60_000));
  if (minutes < 60) return `${minutes} min`;
  const heures = Math.floor(minutes / 60);
  return heures < 48 ? `${heures} h` : `${Math.floor(heures / 24)} jours`;
}

export function CarteSauvegardesAuto() {
  const vue = useSauvegardesAuto();
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [ancienne, setAncienne] = useState('');
  const [message, setMessage] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [supports, setSupports] = useState<SupportAmovible[]>([]);
  const [fichiers, setFichiers] = useState<SauvegardeListee[]>([]);
  const [remarquesListe, setRemarquesListe] = useState<string[]>([]);

  const disponible = vue.disponible;
  const actualiser = useCallback(async () => {
    if (!disponible) return;
    try {
      setSupports(await sauvegardesAuto.supports());
    } catch {
      setSupports([]);
    }
    const l = await sauvegardesAuto.lister();
    setFichiers(l.fichiers);
    setRemarquesListe(l.remarques);
  }, [disponible]);
  // The list follows each attempt and each change of place.
  useEffect(() => {
    void actualiser();
  }, [actualiser, vue.etat.derniereTentative?.ms, vue.etat.secondLieu]);

  if (!vue.disponible) {
    return (
      <section class="korval-carte korval-param-carte" aria-labelledby="param-sauv-auto-titre">
        <h3 id="param-sauv-auto-titre">Sauvegardes automatiques scellées</h3>
        <p class="korval-attenue">
          Les sauvegardes automatiques ne sont proposées que dans l’application de bureau. Dans un navigateur, utilisez
          « Exporter sauvegarde AES-256-GCM ».
        </p>
      </section>
    );
  }

  const agir = async (f: () => Promise<string>) => {
    setOccupe(true);
    try {
      setMessage(await f());
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    }
    setOccupe(false);
  };

  const definir = (e: Event) => {
    e.preventDefault();
    if (phrase.length < LONGUEUR_MIN_PHRASE) return setMessage(MSG_PHRASE_COURTE);
    if (phrase !== confirmation) return setMessage('Les deux phrases ne sont pas identiques.');
    void agir(async () => {
      if (vue.cles) await sauvegardesAuto.changerPhrase(ancienne, phrase);
      else await sauvegardesAuto.definirPhrase(phrase);
      setPhrase('');
      setConfirmation('');
      setAncienne('');
      return vue.cles
        ? 'Phrase de sauvegarde changée. Les sauvegardes déjà écrites gardent l’ancienne phrase.'
        : 'Phrase de sauvegarde définie : les sauvegardes automatiques sont actives.';
    });
  };

  const maintenantMs = maintenant().getTime();
  const { etat } = vue;
  const prochaine = prochaineSauvegarde(etat, maintenantMs);
  const nomLieu = (lieu: string) =>
    lieu === LIEU_DOCUMENTS ? 'Documents' : (supports.find((s) => s.chemin === lieu)?.nom ?? lieu);

  return (
    <section class="korval-carte korval-param-carte korval-sauv-auto" aria-labelledby="param-sauv-auto-titre">
      <h3 id="param-sauv-auto-titre">Sauvegardes automatiques scellées</h3>
      <p class="korval-attenue">
        Toutes les 2 heures d’utilisation avec des modifications, et au premier démarrage d’un jour qui suit des
        modifications, une sauvegarde chiffrée est écrite dans Documents et, si vous le choisissez, sur une clé USB.
        Aucune phrase n’est demandée à ce moment : seule la restauration la demande.
      </p>
      <form class="korval-sauv-auto-phrase" onSubmit={definir} noValidate>
        {vue.cles && (
          <p>
            Phrase définie le {date(Date.parse(vue.cles.phrase_changee_le))}. Changer la phrase ne touche pas les
            fichiers déjà écrits : ils s’ouvrent toujours avec l’ancienne phrase.
          </p>
        )}
        {vue.cles && (
          <div class="korval-champ">
            <label for="sauv-auto-ancienne">Ancienne phrase *</label>
            <input
              id="sauv-auto-ancienne"
              type="password"
              autoComplete="current-password"
              value={ancienne}
              onInput={(ev) => setAncienne(ev.currentTarget.value)}
            />
          </div>
        )}
        <div class="korval-champ">
          <label for="sauv-auto-phrase">{vue.cles ? 'Nouvelle phrase *' : 'Phrase de sauvegarde *'}</label>
          <input
            id="sauv-auto-phrase"
            type="password"
            autoComplete="new-password"
            placeholder="6 caractères minimum"
            value={phrase}
            onInput={(ev) => setPhrase(ev.currentTarget.value)}
          />
        </div>
        <div class="korval-champ">
          <label for="sauv-auto-confirmation">Confirmer la phrase *</label>
          <input
            id="sauv-auto-confirmation"
            type="password"
            autoComplete="new-password"
            value={confirmation}
            onInput={(ev) => setConfirmation(ev.currentTarget.value)}
          />
        </div>
        <button type="submit" class="korval-bouton" disabled={occupe}>
          {vue.cles ? 'Changer la phrase' : 'Définir la phrase de sauvegarde'}
        </button>
      </form>

      <div class="korval-champ">
        <label for="sauv-auto-second">Second lieu (clé USB)</label>
        <select
          id="sauv-auto-second"
          value={etat.secondLieu ?? ''}
          onChange={(ev) => void sauvegardesAuto.choisirSecondLieu(ev.currentTarget.value || null)}
        >
          <option value="">Aucun</option>
          {etat.secondLieu && !supports.some((s) => s.chemin === etat.secondLieu) && (
            <option value={etat.secondLieu}>{etat.secondLieu} (absent)</option>
          )}
          {supports.map((s) => (
            <option key={s.chemin} value={s.chemin}>
              {s.nom}
            </option>
          ))}
        </select>
        <button type="button" class="korval-bouton compact" onClick={() => void actualiser()}>
          Actualiser les supports
        </button>
      </div>

      <p class="korval-sauv-auto-etat">
        {etat.derniereVerifiee
          ? `Dernière sauvegarde vérifiée il y a ${depuis(etat.derniereVerifiee, maintenantMs)} (${date(etat.derniereVerifiee)}).`
          : 'Aucune sauvegarde vérifiée pour l’instant.'}{' '}
        {prochaine
          ? `Prochaine : vers ${date(prochaine)}.`
          : 'Prochaine : après 2 heures d’utilisation avec des modifications.'}
      </p>
      <div class="korval-param-actions">
        <button
          type="button"
          class="korval-bouton primaire"
          disabled={occupe || vue.enCours || !vue.cles}
          onClick={() =>
            void agir(async () => {
              const r = await sauvegardesAuto.sauvegarder();
              return [r.message, ...r.remarques.filter((x) => x !== r.message)].join(' ');
            })
          }
        >
          Sauvegarder maintenant
        </button>
      </div>
      {vue.enCours && (
        <p class="korval-progression" role="status">
          Sauvegarde en cours… {vue.progression}
        </p>
      )}
      {message && (
        <p class="korval-message info" role="status">
          {message}
        </p>
      )}
      {[...vue.remarques, ...remarquesListe].map((r) => (
        <p key={r} class="korval-message erreur" role="alert">
          {r}
        </p>
      ))}
      {fichiers.length > 0 && (
        <table class="korval-table korval-sauv-auto-liste">
          <thead>
            <tr>
              <th scope="col">Date</th>
              <th scope="col">Taille</th>
              <th scope="col">Lieu</th>
              <th scope="col">Vérifiée</th>
            </tr>
          </thead>
          <tbody>
            {fichiers.map((f) => (
              <tr key={f.lieu + f.nom}>
                <td>{date(f.ms)}</td>
                <td>{enMegaOctets(f.taille)} Mo</td>
                <td>{nomLieu(f.lieu)}</td>
                <td>{f.verifiee ? 'oui' : 'non'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
