// The dashboard's follow-up card: tomorrow's appointments, missed ones (with "Manqué" to set)
// and control visits not yet booked, each with its one-tap WhatsApp reminder. Read from the
// same depot as the module screens, so a phone shows its host's records and queued changes.
import { useEffect, useState } from 'preact/hooks';
import { isoVersDate } from '../../model/dates';
import { STATUT_MANQUE, suivisDuJour, type Suivis } from '../../model/suivi';
import type { Fiche } from '../../model/types';
import { maintenant } from '../../platform/horloge';
import { choisirDepot } from '../../store';
import { useContexteApplication } from '../contexte';
import { envoyerRappel, modifierFiche, TABLE_CONSULTATIONS, TABLE_PATIENTS, TABLE_RDV, type Session } from './rappels';
import './journee.css';

const VIDE: Suivis = { demain: [], manques: [], controles: [] };

export function CarteSuivis({ rafraichir }: { rafraichir: unknown }) {
  const ctx = useContexteApplication();
  const depot = choisirDepot(ctx.secondaire, ctx.formation);
  const [suivis, setSuivis] = useState<Suivis>(VIDE);
  const [patients, setPatients] = useState<readonly Fiche[]>([]);
  const [ouvert, setOuvert] = useState(false);
  const [message, setMessage] = useState('');
  const [tour, setTour] = useState(0);
  const session: Session = { depot, utilisateur: ctx.compte.identifiant, formation: ctx.formation };

  useEffect(() => {
    let actif = true;
    void (async () => {
      const [r, c, p] = await Promise.all([
        depot.lire(TABLE_RDV, ctx.formation),
        depot.lire(TABLE_CONSULTATIONS, ctx.formation),
        depot.lire(TABLE_PATIENTS, ctx.formation),
      ]);
      if (!actif) return;
      setPatients(p.vue.fiches);
      setSuivis(suivisDuJour(r.vue.fiches, c.vue.fiches, p.vue.fiches, maintenant()));
    })();
    return () => {
      actif = false;
    };
  }, [depot, ctx.formation, rafraichir, tour]);

  const rappeler = async (table: string, fiche: Fiche) => {
    setMessage(await envoyerRappel(session, table, fiche, patients, ctx.structure));
    setTour((t) => t + 1);
  };
  const marquerManque = async (fiche: Fiche) => {
    const r = await modifierFiche(session, TABLE_RDV, fiche, { statut: STATUT_MANQUE });
    setMessage(
      r.ok || r.horsLigne
        ? `Rendez-vous ${String(fiche.reference_rdv ?? '')} marqué « Manqué ».`
        : r.message || 'Statut non enregistré.',
    );
    setTour((t) => t + 1);
    ctx.rafraichirCompteurs();
  };
  const ecrire = ctx.droits.peutEcrire;

  const ligne = (table: string, f: Fiche, quand: string, manque = false) => (
    <li key={String(f.id)} class="korval-suivi-ligne">
      <span class="korval-suivi-texte">
        <strong>{String(f.patient_nom ?? '')}</strong> <span class="korval-attenue">{quand}</span>
        {typeof f.rappel_le === 'string' && f.rappel_le && (
          <span class="korval-attenue"> · rappel envoyé le {isoVersDate(f.rappel_le)}</span>
        )}
      </span>
      {ecrire && (
        <span class="korval-suivi-actions">
          <button type="button" class="korval-bouton compact" onClick={() => void rappeler(table, f)}>
            WhatsApp
          </button>
          {manque && (
            <button type="button" class="korval-bouton compact" onClick={() => void marquerManque(f)}>
              Manqué
            </button>
          )}
        </span>
      )}
    </li>
  );
  const total = suivis.demain.length + suivis.manques.length + suivis.controles.length;

  return (
    <section class="korval-carte korval-suivis" aria-labelledby="suivis-titre" data-testid="carte-suivis">
      <div class="korval-suivis-entete">
        <h3 id="suivis-titre">Suivis et rappels</h3>
        <button type="button" class="korval-bouton compact" aria-expanded={ouvert} onClick={() => setOuvert(!ouvert)}>
          {ouvert ? 'Masquer la liste' : `Voir la liste (${total})`}
        </button>
      </div>
      <div class="korval-suivis-chiffres">
        <span>
          <strong>{suivis.demain.length}</strong> rendez-vous demain
        </span>
        <span>
          <strong>{suivis.manques.length}</strong> rendez-vous manqué(s)
        </span>
        <span>
          <strong>{suivis.controles.length}</strong> contrôle(s) à programmer
        </span>
      </div>
      {message && (
        <p class="korval-message" role="status">
          {message}
        </p>
      )}
      {ouvert && (
        <div class="korval-suivis-listes">
          <h4>Rendez-vous de demain</h4>
          <ul>
            {suivis.demain.map((f) => ligne(TABLE_RDV, f, `${String(f.date_rdv)} à ${String(f.heure_rdv ?? '')}`))}
          </ul>
          <h4>Rendez-vous manqués</h4>
          <ul>{suivis.manques.map((f) => ligne(TABLE_RDV, f, `${String(f.date_rdv)} · ${String(f.statut)}`, true))}</ul>
          <h4>Contrôles sans rendez-vous</h4>
          <ul>
            {suivis.controles.map((f) => ligne(TABLE_CONSULTATIONS, f, `consultation du ${String(f.date_consult)}`))}
          </ul>
        </div>
      )}
    </section>
  );
}
