// One patient, one file: the probable duplicates shown before a new patient is saved, and the
// merge of two files from a patient's sheet (owner and manager only).
import { useState } from 'preact/hooks';
import type { Fiche } from '../../model/types';
import { Dialogue } from '../composants/Dialogue';

const ligne = (p: Fiche) =>
  [p.numero_dossier, p.telephone, p.date_naissance ? `né(e) le ${String(p.date_naissance)}` : '']
    .map((v) => String(v ?? '').trim())
    .filter(Boolean)
    .join(' · ');

export const TITRE_DOUBLONS = 'Ce patient existe peut-être déjà';

export function DialogueDoublons(p: {
  doublons: readonly Fiche[];
  enCours: boolean;
  onRevenir(): void;
  onOuvrir(fiche: Fiche): void;
  onEnregistrer(): void;
}) {
  return (
    <Dialogue nom={TITRE_DOUBLONS} titre={TITRE_DOUBLONS} onFermer={p.onRevenir}>
      <p>Un dossier porte déjà ce numéro de téléphone ou ce nom. Vérifiez avant d'en créer un second :</p>
      <ul class="korval-liste-doublons">
        {p.doublons.map((d) => (
          <li key={String(d.id)}>
            <button type="button" class="korval-bouton compact" onClick={() => p.onOuvrir(d)}>
              Ouvrir
            </button>{' '}
            <strong>{String(d.nom_complet ?? '')}</strong> <span class="korval-muet">{ligne(d)}</span>
          </li>
        ))}
      </ul>
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" onClick={p.onRevenir}>
          Revenir au formulaire
        </button>
        <button type="button" class="korval-bouton primaire" disabled={p.enCours} onClick={p.onEnregistrer}>
          Enregistrer quand même
        </button>
      </div>
    </Dialogue>
  );
}

/** The merge button of a patient's sheet and its window: the sheet's patient is the file kept. */
export function FusionPatient(p: {
  garde: Fiche;
  /** The other patients of the same mode, probable duplicates first. */
  candidats: readonly Fiche[];
  fusionner(autreId: string): Promise<void>;
}) {
  const [ouvert, setOuvert] = useState(false);
  const [autre, setAutre] = useState('');
  const [enCours, setEnCours] = useState(false);
  const choisi = p.candidats.find((c) => c.id === autre);
  const fermer = () => {
    setOuvert(false);
    setAutre('');
  };
  return (
    <>
      <button type="button" class="korval-bouton" onClick={() => setOuvert(true)}>
        Fusionner un doublon
      </button>
      {ouvert && (
        <Dialogue nom="Fusionner deux dossiers" titre="Fusionner deux dossiers" onFermer={fermer} focusChamp>
          <p>
            Le dossier <strong>{String(p.garde.nom_complet ?? '')}</strong> est conservé : il reprend les consultations,
            rendez-vous et factures du dossier choisi, qui est ensuite supprimé.
          </p>
          <label class="korval-champ-bloc">
            Dossier en double
            <select value={autre} onChange={(e) => setAutre((e.target as HTMLSelectElement).value)}>
              <option value="">Sélectionner...</option>
              {p.candidats.map((c) => (
                <option key={String(c.id)} value={String(c.id)}>
                  {String(c.nom_complet ?? '')} — {ligne(c)}
                </option>
              ))}
            </select>
          </label>
          <div class="korval-modal-actions">
            <button type="button" class="korval-bouton" onClick={fermer}>
              Annuler
            </button>
            <button
              type="button"
              class="korval-bouton destructif"
              disabled={!choisi || enCours}
              onClick={async () => {
                setEnCours(true);
                await p.fusionner(autre);
                setEnCours(false);
                fermer();
              }}
            >
              Fusionner
            </button>
          </div>
        </Dialogue>
      )}
    </>
  );
}
