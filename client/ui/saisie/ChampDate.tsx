// Masked date input "JJ/MM/AAAA" with its calendar pop-over and the system picker behind it.
// The field checks itself as the user types (live check) and when it loses focus (full
// check); the form's save error shows only while the field has no message of its own.
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  dateDuJour,
  isoVersDate,
  masquerDate,
  verifierDateComplete,
  verifierDateSaisie,
  verifierDateSortie,
} from '../../model/dates';
import {
  anneesCalendrier,
  borneAnnee,
  deuxChiffres,
  DELAI_DOUBLE_TAPE_MS,
  grilleMois,
  JOURS_SEMAINE,
  MOIS_FR,
  partieDate,
} from './calendrier';
import './saisie.css';

export interface ProprietesChampDate {
  id: string;
  libelle: string;
  valeur: string;
  obligatoire?: boolean;
  /** Error given by the form's save check. */
  erreurFormulaire?: string;
  placeholder?: string;
  title?: string;
  classe?: string;
  onChange(valeur: string): void;
}

const ANNEES = anneesCalendrier();

export function ChampDate(p: ProprietesChampDate) {
  const [erreur, setErreur] = useState<string | null>(null);
  const [ouvert, setOuvert] = useState(false);
  const [vue, setVue] = useState({ annee: 2026, mois: 1 });
  const enveloppe = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const derniereTape = useRef(0);

  const ecrire = (texte: string, controle: 'saisie' | 'complet') => {
    p.onChange(texte);
    const r = controle === 'saisie' ? verifierDateSaisie(texte, !!p.obligatoire) : verifierDateComplete(texte);
    setErreur(r.valide ? null : r.erreur);
  };

  const fermer = () => setOuvert(false);

  const ouvrir = () => {
    const r = verifierDateComplete(p.valeur ?? '');
    const ref = r.valide && r.iso ? r.iso : null;
    const aujourdHui = new Date();
    setVue(
      ref
        ? { annee: Number(ref.slice(0, 4)), mois: Number(ref.slice(5, 7)) }
        : { annee: aujourdHui.getFullYear(), mois: aujourdHui.getMonth() + 1 },
    );
    if (systeme.current) systeme.current.value = ref ?? '';
    setOuvert(true);
  };

  useEffect(() => {
    if (!ouvert) return;
    const dehors = (e: Event) => {
      if (enveloppe.current && !enveloppe.current.contains(e.target as Node)) fermer();
    };
    const retour = () => fermer();
    document.addEventListener('pointerdown', dehors, true);
    window.addEventListener('korval-back-cal', retour);
    return () => {
      document.removeEventListener('pointerdown', dehors, true);
      window.removeEventListener('korval-back-cal', retour);
    };
  }, [ouvert]);

  const choisirJour = (jour: number) => {
    const texte = `${deuxChiffres(jour)}/${deuxChiffres(vue.mois)}/${vue.annee}`;
    ecrire(texte, 'complet');
    if (systeme.current) systeme.current.value = `${vue.annee}-${deuxChiffres(vue.mois)}-${deuxChiffres(jour)}`;
    fermer();
    saisie.current?.focus();
  };

  const selectionnerPartie = () => {
    const input = saisie.current;
    if (!input) return;
    const [debut, fin] = partieDate(input.selectionStart ?? 0);
    input.setSelectionRange(debut, Math.min(fin, input.value.length));
  };

  const ouvrirSysteme = () => {
    const input = systeme.current as (HTMLInputElement & { showPicker?: () => void }) | null;
    if (!input) return;
    try {
      if (typeof input.showPicker === 'function') input.showPicker();
      else input.click();
    } catch {
      input.click();
    }
  };

  const valeurValide = verifierDateComplete(p.valeur ?? '');
  const isoActif = valeurValide.valide ? valeurValide.iso : undefined;
  const { decalage, jours } = grilleMois(vue.annee, vue.mois);
  const affichee = erreur ?? p.erreurFormulaire ?? null;
  const idErreur = `${p.id}-erreur`;

  return (
    <div
      class={`korval-date ${p.classe ?? ''}`}
      ref={enveloppe}
      // Listened on the whole field: focus is often still on the text input or the calendar
      // button, and the key must not reach an enclosing dialog (quick creation) while open.
      onKeyDown={(e) => {
        if (ouvert && e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          fermer();
          saisie.current?.focus();
        }
      }}
    >
      <div class="korval-date-ligne">
        <input
          ref={saisie}
          id={p.id}
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder={p.placeholder ?? 'JJ/MM/AAAA'}
          title={p.title}
          value={p.valeur ?? ''}
          aria-invalid={affichee ? 'true' : undefined}
          aria-describedby={affichee ? idErreur : undefined}
          onInput={(e) => {
            const brut = (e.target as HTMLInputElement).value;
            const masque = masquerDate(brut);
            (e.target as HTMLInputElement).value = masque;
            ecrire(masque, 'saisie');
          }}
          onBlur={() => {
            const r = verifierDateSortie(p.valeur ?? '', !!p.obligatoire);
            setErreur(r.valide ? null : r.erreur);
          }}
          onDblClick={(e) => {
            e.preventDefault();
            selectionnerPartie();
          }}
          onPointerUp={(e) => {
            if (e.pointerType !== 'touch' && e.pointerType !== 'pen') return;
            const maintenant = e.timeStamp;
            if (maintenant - derniereTape.current <= DELAI_DOUBLE_TAPE_MS) {
              derniereTape.current = 0;
              setTimeout(selectionnerPartie, 0);
            } else derniereTape.current = maintenant;
          }}
        />
        <button
          type="button"
          class="korval-bouton compact korval-date-bouton"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${p.libelle}`}
          aria-expanded={ouvert}
          onClick={() => (ouvert ? fermer() : ouvrir())}
        >
          <svg
            viewBox="0 0 24 24"
            width="18"
            height="18"
            aria-hidden="true"
            fill="none"
            stroke="currentColor"
            stroke-width="2"
            stroke-linecap="round"
          >
            <rect x="3" y="5" width="18" height="16" rx="2" />
            <path d="M16 3v4M8 3v4M3 10h18" />
          </svg>
        </button>
        <input
          ref={systeme}
          type="date"
          class="korval-date-systeme"
          tabIndex={-1}
          aria-hidden="true"
          min="1900-01-01"
          max="2100-12-31"
          onChange={(e) => {
            const iso = (e.target as HTMLInputElement).value;
            if (!iso) return;
            ecrire(isoVersDate(iso), 'complet');
            fermer();
          }}
        />
      </div>
      {ouvert && (
        <div class="korval-cal-popover" role="dialog" aria-label={`Calendrier ${p.libelle}`}>
          <div class="korval-cal-entete">
            <button
              type="button"
              class="korval-bouton compact"
              title="Reculer de 10 ans"
              onClick={() => setVue({ ...vue, annee: borneAnnee(vue.annee - 10) })}
            >
              -10a
            </button>
            <select
              aria-label="Mois"
              value={String(vue.mois)}
              onChange={(e) => setVue({ ...vue, mois: Number((e.target as HTMLSelectElement).value) })}
            >
              {MOIS_FR.map((nom, i) => (
                <option value={String(i + 1)}>{nom}</option>
              ))}
            </select>
            <select
              aria-label="Année"
              value={String(vue.annee)}
              onChange={(e) => setVue({ ...vue, annee: Number((e.target as HTMLSelectElement).value) })}
            >
              {!ANNEES.includes(vue.annee) && <option value={String(vue.annee)}>{vue.annee}</option>}
              {ANNEES.map((a) => (
                <option value={String(a)}>{a}</option>
              ))}
            </select>
            <button
              type="button"
              class="korval-bouton compact"
              title="Avancer de 10 ans"
              onClick={() => setVue({ ...vue, annee: borneAnnee(vue.annee + 10) })}
            >
              +10a
            </button>
          </div>
          <div class="korval-cal-grille" role="grid">
            {JOURS_SEMAINE.map((j) => (
              <span class="korval-cal-jour-semaine" role="columnheader">
                {j}
              </span>
            ))}
            {Array.from({ length: decalage }, () => (
              <span class="korval-cal-vide" />
            ))}
            {Array.from({ length: jours }, (_, i) => {
              const jour = i + 1;
              const iso = `${vue.annee}-${deuxChiffres(vue.mois)}-${deuxChiffres(jour)}`;
              const actif = iso === isoActif;
              return (
                <button
                  type="button"
                  class={`korval-cal-jour${actif ? ' actif' : ''}`}
                  aria-pressed={actif}
                  aria-label={`${jour} ${MOIS_FR[vue.mois - 1]} ${vue.annee}`}
                  onClick={() => choisirJour(jour)}
                >
                  {jour}
                </button>
              );
            })}
          </div>
          <div class="korval-cal-pied">
            <button
              type="button"
              class="korval-bouton compact"
              onClick={() => {
                p.onChange(dateDuJour());
                setErreur(null);
                fermer();
              }}
            >
              Aujourd'hui
            </button>
            <button type="button" class="korval-bouton compact" title="Sélecteur système" onClick={ouvrirSysteme}>
              Système
            </button>
            <button type="button" class="korval-bouton compact" onClick={fermer}>
              Fermer
            </button>
          </div>
        </div>
      )}
      {affichee && (
        <div class="korval-champ-erreur" id={idErreur} role="alert">
          {affichee}
        </div>
      )}
    </div>
  );
}
