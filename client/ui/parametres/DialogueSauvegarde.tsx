// The backup window ("Sauvegarde chiffrée AES-256-GCM") in export or restore mode. It holds
// the phrase only while open; the work runs through client/sync with a progress line, and the
// window stays open (buttons disabled) until the work ends.
import { useEffect, useState } from 'preact/hooks';
import { commencerOperation } from '../../store';
import {
  appliquerSauvegarde,
  exporterSauvegarde,
  lireSauvegarde,
  LONGUEUR_MIN_PHRASE,
  MSG_PHRASE_COURTE,
  type LectureSauvegarde,
} from '../../sync';
import type { Structure } from '../../store/types';
import { Dialogue } from '../composants/Dialogue';
import { Progression } from './Progression';

/** Marks the open window for the shell's back rule, which then sends the event below. */
export const CLASSE_DIALOGUE_SAUVEGARDE = 'korval-dialogue-sauvegarde';
export const EVENEMENT_RETOUR_SAUVEGARDE = 'korval-back-sauvegarde';

export type ModeSauvegarde = { mode: 'export' } | { mode: 'restauration'; texte: string };

interface Proprietes {
  etat: ModeSauvegarde;
  structure: Structure;
  utilisateur: string;
  onFermer: () => void;
  /** The outcome to show in the settings screen once the window has closed. */
  onTermine: (message: string, structureRestauree?: Structure | null) => void;
}

export function DialogueSauvegarde({ etat, structure, utilisateur, onFermer, onTermine }: Proprietes) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const [etape, setEtape] = useState('');
  const [lu, setLu] = useState<Extract<LectureSauvegarde, { ok: true }> | null>(null);
  const exporter = etat.mode === 'export';

  // From the choice of a file to the window's closing, a restore is under way: no automatic
  // backup reads the tables meanwhile.
  useEffect(() => (exporter ? undefined : commencerOperation('une restauration')), [exporter]);

  const fermer = () => {
    if (!enCours) onFermer();
  };
  useEffect(() => {
    window.addEventListener(EVENEMENT_RETOUR_SAUVEGARDE, fermer);
    return () => window.removeEventListener(EVENEMENT_RETOUR_SAUVEGARDE, fermer);
  });

  const confirmer = async (e: Event) => {
    e.preventDefault();
    if (enCours) return;
    if (phrase.length < LONGUEUR_MIN_PHRASE) {
      setErreur(MSG_PHRASE_COURTE);
      return;
    }
    setEnCours(true);
    setEtape('');
    if (exporter) {
      const r = await exporterSauvegarde(structure, phrase, setEtape);
      setEnCours(false);
      if (r.ok) onTermine(r.message);
      else setErreur(r.message);
      return;
    }
    if (!lu) {
      // First step: open the file and show what it holds; nothing is replaced yet.
      const lecture = await lireSauvegarde(etat.texte, phrase, setEtape);
      setEnCours(false);
      if (lecture.ok) setLu(lecture);
      else setErreur(lecture.message);
      return;
    }
    const r = await appliquerSauvegarde(lu.contenu, utilisateur, setEtape);
    setEnCours(false);
    if (r.ok) onTermine(r.message, r.resultat?.structure);
    else setErreur(r.message);
  };

  return (
    <Dialogue
      nom="Sauvegarde chiffrée AES-256-GCM"
      titre={exporter ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}
      onFermer={fermer}
      classe={CLASSE_DIALOGUE_SAUVEGARDE}
    >
      <form onSubmit={confirmer} noValidate>
        <p class="korval-attenue">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.
        </p>
        <div class="korval-champ korval-champ-phrase">
          <label for="sauvegarde-phrase">Phrase secrète *</label>
          <input
            id="sauvegarde-phrase"
            type="password"
            autoComplete={exporter ? 'new-password' : 'current-password'}
            placeholder="6 caractères minimum"
            value={phrase}
            disabled={enCours || lu !== null}
            aria-invalid={erreur ? 'true' : undefined}
            aria-describedby={erreur ? 'sauvegarde-erreur' : undefined}
            onInput={(ev) => {
              setPhrase(ev.currentTarget.value);
              setErreur('');
            }}
          />
          {erreur && (
            <p id="sauvegarde-erreur" class="korval-champ-erreur" role="alert">
              {erreur}
            </p>
          )}
        </div>
        {lu && (
          <div class="korval-apercu-sauvegarde" role="status">
            <p>
              <strong>{lu.apercu.structure || 'Structure sans nom'}</strong>
              {lu.apercu.date && ` — sauvegarde du ${new Date(lu.apercu.date).toLocaleString('fr-FR')}`}
              {lu.apercu.scellee && ' (sauvegarde automatique scellée)'}
            </p>
            <ul>
              {lu.apercu.modules.map((m) => (
                <li key={m.libelle}>
                  {m.libelle} : {m.fiches} fiche(s)
                </li>
              ))}
            </ul>
            <p class="korval-champ-erreur">
              Ces données vont remplacer celles de cet appareil. Confirmez pour restaurer.
            </p>
          </div>
        )}
        <Progression actif={enCours} etape={etape} />
        <div class="korval-modal-actions">
          <button type="button" class="korval-bouton" disabled={enCours} onClick={fermer}>
            Annuler
          </button>
          <button type="submit" class="korval-bouton primaire" disabled={enCours}>
            {exporter ? 'Chiffrer et enregistrer' : lu ? 'Remplacer mes données' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </Dialogue>
  );
}
