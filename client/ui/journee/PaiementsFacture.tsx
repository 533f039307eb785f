// An invoice's payments on its sheet: each amount received with its day, mode and reference,
// and the payment form (mobile money needs its reference; a reference already used is shown
// before saving and needs a second press; a closed day asks for the reason).
import { useEffect, useState } from 'preact/hooks';
import { MODES_REGLEMENT } from '../../model/modesReglement';
import { formaterMontant, versNombre } from '../../model/nombres';
import { paiementsEffectifs, verifierPaiement } from '../../model/paiements';
import type { Fiche } from '../../model/types';
import { Dialogue } from '../composants/Dialogue';
import { useContexteApplication } from '../contexte';
import { aujourdhui, enregistrerPaiement, jourCloture, lireCaisse, sessionCaisse } from './caisse';
import './journee.css';

export function PaiementsFacture(p: {
  facture: Fiche;
  message(texte: string): void;
  apresChangement(): Promise<void>;
}) {
  const ctx = useContexteApplication();
  const devise = ctx.structure.devise || 'FCFA';
  const s = sessionCaisse(ctx);
  const [donnees, setDonnees] = useState<Awaited<ReturnType<typeof lireCaisse>> | null>(null);
  const [tour, setTour] = useState(0);
  const [saisie, setSaisie] = useState<Fiche | null>(null);
  const [erreur, setErreur] = useState('');
  const [avertissement, setAvertissement] = useState('');
  const [motif, setMotif] = useState('');

  useEffect(() => {
    void lireCaisse(s).then(setDonnees);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [p.facture, tour]);

  const id = String(p.facture.id ?? '');
  const siens = donnees ? paiementsEffectifs([p.facture], donnees.paiements).filter((x) => x.facture_id === id) : [];
  const reste = Math.max(0, versNombre(p.facture.montant_total) - siens.reduce((t, x) => t + versNombre(x.montant), 0));
  const ouvrir = () => {
    setErreur('');
    setAvertissement('');
    setMotif('');
    setSaisie({
      date_paiement: aujourdhui(),
      montant: reste,
      mode: String(p.facture.mode_reglement || 'Espèces'),
      reference: '',
    });
  };
  const cloture = saisie && donnees ? jourCloture(donnees.clotures, String(saisie.date_paiement)) : undefined;

  const valider = async () => {
    if (!saisie || !donnees) return;
    const v = verifierPaiement(saisie, donnees.paiements);
    if (!v.ok) return setErreur(v.erreur);
    if (v.avertissement && v.avertissement !== avertissement) return setAvertissement(v.avertissement);
    // The invoice as stored now: the sheet may show the version before an earlier payment.
    const facture = donnees.factures.find((f) => f.id === p.facture.id) ?? p.facture;
    const r = await enregistrerPaiement(s, facture, { ...saisie, montant: versNombre(saisie.montant) }, motif);
    if (!r.ok) return setErreur(r.message);
    setSaisie(null);
    setTour((t) => t + 1);
    await p.apresChangement();
    p.message(r.message);
  };
  const champ = (cle: string, v: unknown) => {
    setSaisie((x) => ({ ...x, [cle]: v }));
    setErreur('');
  };

  return (
    <section class="korval-paiements" aria-label="Paiements reçus">
      <h3>Paiements reçus</h3>
      {siens.length === 0 ? (
        <p class="korval-attenue">Aucun paiement reçu.</p>
      ) : (
        <ul>
          {siens.map((x) => (
            <li key={String(x.id)}>
              {String(x.date_paiement)} · <strong>{formaterMontant(x.montant, devise)}</strong> · {String(x.mode)}
              {x.reference ? ` · réf. ${String(x.reference)}` : ''}
            </li>
          ))}
        </ul>
      )}
      {ctx.droits.peutEcrire && p.facture.statut !== 'Annulée' && (
        <button type="button" class="korval-bouton" onClick={ouvrir}>
          Enregistrer un paiement
        </button>
      )}
      {saisie && (
        <Dialogue
          nom="Enregistrer un paiement"
          titre="Enregistrer un paiement"
          onFermer={() => setSaisie(null)}
          focusChamp
        >
          <div class="korval-champ-bloc">
            <label for="pai-date">Date du paiement</label>
            <input
              id="pai-date"
              value={String(saisie.date_paiement)}
              onInput={(e) => champ('date_paiement', e.currentTarget.value)}
            />
            <label for="pai-montant">Montant reçu ({devise})</label>
            <input
              id="pai-montant"
              inputMode="numeric"
              value={String(saisie.montant)}
              onInput={(e) => champ('montant', e.currentTarget.value)}
            />
            <label for="pai-mode">Mode de règlement</label>
            <select id="pai-mode" value={String(saisie.mode)} onChange={(e) => champ('mode', e.currentTarget.value)}>
              {MODES_REGLEMENT.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
            <label for="pai-reference">Référence de transaction</label>
            <input
              id="pai-reference"
              value={String(saisie.reference ?? '')}
              onInput={(e) => champ('reference', e.currentTarget.value)}
            />
            {cloture && (
              <>
                <label for="pai-motif">Motif (journée déjà clôturée)</label>
                <input id="pai-motif" value={motif} onInput={(e) => setMotif(e.currentTarget.value)} />
              </>
            )}
          </div>
          {avertissement && (
            <p class="korval-message" role="alert">
              {avertissement} Appuyez de nouveau sur « Enregistrer le paiement » pour confirmer.
            </p>
          )}
          {erreur && (
            <div class="korval-champ-erreur" role="alert">
              {erreur}
            </div>
          )}
          <div class="korval-modal-actions">
            <button type="button" class="korval-bouton" onClick={() => setSaisie(null)}>
              Annuler
            </button>
            <button type="button" class="korval-bouton primaire" onClick={() => void valider()}>
              Enregistrer le paiement
            </button>
          </div>
        </Dialogue>
      )}
    </section>
  );
}
