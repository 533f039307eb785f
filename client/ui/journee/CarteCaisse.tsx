// "Clôture de caisse" on the dashboard (manager and owner): the day's payments by mode, the
// cancelled invoices left out, the counted cash and its difference; closing writes the close
// record and its journal entry; the close prints as an A4 document and its summary goes by
// WhatsApp to the owner's number.
import { useEffect, useState } from 'preact/hooks';
import { MSG_SANS_NUMERO, numeroInternational } from '../../model/telephones';
import { formaterMontant, versNombre } from '../../model/nombres';
import { ANNEXE_PAIEMENTS } from '../../model/annexes';
import { calculerCloture, paiementsDeLaPeriode } from '../../model/paiements';
import { exporterCsv } from '../../documents/csv';
import { documentCloture, resumeCloture, type DonneesCloture } from '../../documents/cloture';
import { exporterPdf } from '../../documents/pdf';
import { imprimerDocument, messageImpression } from '../../documents/impression';
import { ouvrirWhatsApp } from '../../documents/partageWhatsApp';
import { useContexteApplication } from '../contexte';
import { peutGererCaisse } from '../module/rolesJournee';
import { aujourdhui, cloturerCaisse, jourCloture, lireCaisse, sessionCaisse } from './caisse';

export function CarteCaisse({ rafraichir }: { rafraichir: unknown }) {
  const ctx = useContexteApplication();
  const devise = ctx.structure.devise || 'FCFA';
  const s = sessionCaisse(ctx);
  const [jour, setJour] = useState(aujourdhui);
  const [donnees, setDonnees] = useState<Awaited<ReturnType<typeof lireCaisse>> | null>(null);
  const [comptees, setComptees] = useState('');
  const [message, setMessage] = useState('');
  const [tour, setTour] = useState(0);

  useEffect(() => {
    void lireCaisse(s).then(setDonnees);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rafraichir, tour, ctx.formation, ctx.secondaire]);

  if (!peutGererCaisse(ctx.compte.role)) return null;
  const cloture = calculerCloture(jour, donnees?.factures ?? [], donnees?.paiements ?? []);
  const dejaClose = donnees ? jourCloture(donnees.clotures, jour) : undefined;
  const compte = comptees.trim() === '' ? versNombre(dejaClose?.especes_comptees) : versNombre(comptees);
  const ecart = compte - cloture.especesAttendues;
  const d: DonneesCloture = {
    cloture,
    especesComptees: compte,
    par: String(dejaClose?.cloture_par ?? ctx.compte.nom_complet ?? ctx.compte.identifiant),
  };
  const detail = cloture.parMode.map((t) => `${t.mode} : ${t.montant} (${t.nombre})`).join('\n');

  const cloturer = async () => {
    const r = await cloturerCaisse(s, cloture, compte, d.par, detail);
    setMessage(r.message);
    setTour((t) => t + 1);
    ctx.rafraichirCompteurs();
  };
  const pdf = async () => {
    const r = await exporterPdf(
      documentCloture(d, ctx.structure),
      `cloture_caisse_${jour.split('/').reverse().join('-')}`,
    );
    setMessage(r.message);
  };
  const csv = async () => {
    const duJour = paiementsDeLaPeriode(donnees?.factures ?? [], donnees?.paiements ?? [], jour, jour);
    const r = await exporterCsv(ANNEXE_PAIEMENTS, duJour);
    setMessage(r ? r.message : 'Aucun paiement à exporter pour cette journée.');
  };
  const imprimer = () => {
    try {
      setMessage(messageImpression(imprimerDocument(documentCloture(d, ctx.structure)), 'Clôture de caisse'));
    } catch (e) {
      setMessage(messageImpression(null, 'Clôture de caisse', e));
    }
  };
  const whatsapp = async () => {
    const numero = numeroInternational(ctx.structure.telephoneProprietaire, ctx.structure.paysCode);
    if (!numero.ok)
      return setMessage(
        numero.raison === MSG_SANS_NUMERO
          ? 'Aucun numéro WhatsApp du propriétaire : renseignez-le dans les paramètres.'
          : numero.raison,
      );
    await ouvrirWhatsApp(resumeCloture(d, ctx.structure), numero.numero);
    setMessage('WhatsApp ouvert avec le résumé de la clôture.');
  };

  return (
    <section class="korval-carte korval-caisse" aria-labelledby="caisse-titre" data-testid="carte-caisse">
      <div class="korval-suivis-entete">
        <h3 id="caisse-titre">Clôture de caisse</h3>
        <label>
          Journée{' '}
          <input
            size={10}
            value={jour}
            aria-label="Journée à clôturer"
            onChange={(e) => setJour(e.currentTarget.value)}
          />
        </label>
      </div>
      <table>
        <thead>
          <tr>
            <th>Mode de règlement</th>
            <th>Nombre</th>
            <th class="montant">Montant</th>
          </tr>
        </thead>
        <tbody>
          {cloture.parMode.map((t) => (
            <tr key={t.mode}>
              <td>{t.mode}</td>
              <td>{t.nombre}</td>
              <td class="montant">{formaterMontant(t.montant, devise)}</td>
            </tr>
          ))}
          <tr>
            <th>Total encaissé</th>
            <th>{cloture.nombre}</th>
            <th class="montant">{formaterMontant(cloture.total, devise)}</th>
          </tr>
        </tbody>
      </table>
      {cloture.facturesAnnulees.length > 0 && (
        <p class="korval-attenue">Factures annulées exclues : {cloture.facturesAnnulees.join(', ')}</p>
      )}
      {cloture.sansReference > 0 && (
        <p class="korval-champ-erreur">{cloture.sansReference} paiement(s) mobile money sans référence.</p>
      )}
      <div class="korval-suivis-chiffres">
        <span>
          Espèces attendues : <strong>{formaterMontant(cloture.especesAttendues, devise)}</strong>
        </span>
        <label>
          Espèces comptées{' '}
          <input
            inputMode="numeric"
            size={10}
            value={comptees}
            placeholder={dejaClose ? String(dejaClose.especes_comptees ?? '') : '0'}
            onInput={(e) => setComptees(e.currentTarget.value)}
          />
        </label>
        <span data-testid="ecart-caisse">
          Écart : <strong>{formaterMontant(ecart, devise)}</strong>
        </span>
      </div>
      {message && (
        <p class="korval-message" role="status">
          {message}
        </p>
      )}
      <div class="korval-modal-actions">
        {dejaClose ? (
          <span class="korval-badge vert">Clôturée par {String(dejaClose.cloture_par ?? '')}</span>
        ) : (
          <button type="button" class="korval-bouton primaire" onClick={() => void cloturer()}>
            Clôturer la caisse
          </button>
        )}
        <button type="button" class="korval-bouton" onClick={() => void pdf()}>
          Exporter PDF
        </button>
        <button type="button" class="korval-bouton" onClick={imprimer}>
          Imprimer
        </button>
        <button type="button" class="korval-bouton" onClick={() => void csv()}>
          Paiements CSV
        </button>
        <button type="button" class="korval-bouton" onClick={() => void whatsapp()}>
          WhatsApp au propriétaire
        </button>
      </div>
    </section>
  );
}
