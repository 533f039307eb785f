// Recording a payment and closing the cash, as screens run them through the depot (the store
// on the principal, the LAN host on a phone). A payment changes its invoice's amount received
// and status in the same step; a payment of a closed day changes only with a manager or the
// owner and a written reason, which the journal keeps.
import { TABLE_CLOTURES, TABLE_PAIEMENTS } from '../../model/annexes';
import { appliquerCalculs, moduleParId } from '../../model/catalogue';
import { dateDuJour, instantIso } from '../../model/dates';
import { paiementImplicite, statutApresPaiements, totalPaye, type Cloture } from '../../model/paiements';
import type { Fiche } from '../../model/types';
import { maintenant } from '../../platform/horloge';
import { ajouterJournal, choisirDepot } from '../../store';
import type { ContexteApplication } from '../contexte';
import { peutGererCaisse } from '../module/rolesJournee';
import type { Session } from './rappels';

export const TABLE_FACTURES = 'facturation_medicale';

export interface SessionCaisse extends Session {
  role: string;
  /** The principal writes its own journal entries; a phone's changes are journalled there. */
  principal: boolean;
}

/** The cash session of the signed-in account, on the device and mode the application is in. */
export function sessionCaisse(ctx: ContexteApplication): SessionCaisse {
  return {
    depot: choisirDepot(ctx.secondaire, ctx.formation),
    utilisateur: ctx.compte.identifiant,
    formation: ctx.formation,
    role: ctx.compte.role,
    principal: !ctx.secondaire,
  };
}

export const MSG_JOUR_CLOTURE_ROLE =
  'Journée clôturée : seul un gestionnaire ou le propriétaire peut modifier ses paiements.';
export const MSG_JOUR_CLOTURE_MOTIF = 'Journée clôturée : indiquez le motif de la modification.';

const duMode = (s: Session) => (f: Fiche) => (f.est_formation === true) === s.formation;

export async function lireCaisse(s: Session) {
  const [f, p, c] = await Promise.all([
    s.depot.lire(TABLE_FACTURES, s.formation),
    s.depot.lire(TABLE_PAIEMENTS, s.formation),
    s.depot.lire(TABLE_CLOTURES, s.formation),
  ]);
  return {
    factures: f.vue.fiches.filter(duMode(s)),
    paiements: p.vue.fiches.filter(duMode(s)),
    clotures: c.vue.fiches.filter(duMode(s)),
  };
}

export const jourCloture = (clotures: readonly Fiche[], jour: string) => clotures.find((c) => c.date_cloture === jour);

/** Saves a payment (new or changed) and brings its invoice in line. Resolves with the message. */
export async function enregistrerPaiement(
  s: SessionCaisse,
  facture: Fiche,
  paiement: Fiche,
  motif = '',
): Promise<{ ok: boolean; message: string }> {
  const { paiements, clotures } = await lireCaisse(s);
  const ancien = paiement.id ? paiements.find((p) => p.id === paiement.id) : undefined;
  const jours = [String(paiement.date_paiement ?? ''), String(ancien?.date_paiement ?? '')].filter(Boolean);
  const cloture = jours.map((j) => jourCloture(clotures, j)).find(Boolean);
  if (cloture) {
    if (!peutGererCaisse(s.role)) return { ok: false, message: MSG_JOUR_CLOTURE_ROLE };
    if (!motif.trim()) return { ok: false, message: MSG_JOUR_CLOTURE_MOTIF };
  }
  const factureId = String(facture.id ?? '');
  let siens = paiements.filter((p) => String(p.facture_id ?? '') === factureId);
  // The amount received before payments were recorded one by one becomes a payment first,
  // so that the invoice's sum stays whole.
  const implicite = siens.length === 0 ? paiementImplicite(facture) : null;
  if (implicite) {
    const r = await s.depot.enregistrer(TABLE_PAIEMENTS, implicite, s.utilisateur, s.formation);
    if (!r.ok && !r.horsLigne) return { ok: false, message: r.message || 'Paiement non enregistré.' };
    siens = [r.fiche ?? implicite];
  }
  const valeurs: Fiche = {
    ...paiement,
    facture_id: factureId,
    numero_recu: facture.numero_recu ?? '',
    patient_nom: facture.patient_nom ?? '',
    patient_id: facture.patient_id ?? '',
    est_exemple: false,
  };
  if (cloture) valeurs.observations = `Modifié après clôture — motif : ${motif.trim()}`;
  const version = typeof ancien?.version_enregistrement === 'number' ? ancien.version_enregistrement : undefined;
  const r = await s.depot.enregistrer(
    TABLE_PAIEMENTS,
    { ...valeurs, op_uuid: '' },
    s.utilisateur,
    s.formation,
    version,
  );
  if (!r.ok && !r.horsLigne) return { ok: false, message: r.message || 'Paiement non enregistré.' };
  const enregistre = r.fiche ?? valeurs;
  const tous = [...siens.filter((p) => p.id !== enregistre.id), enregistre];
  const paye = totalPaye(factureId, tous);
  const modifiee = appliquerCalculs(moduleParId('module5'), {
    ...facture,
    op_uuid: '',
    montant_verse: paye,
    statut: statutApresPaiements(facture, paye),
  });
  const rf = await s.depot.enregistrer(
    TABLE_FACTURES,
    modifiee,
    s.utilisateur,
    s.formation,
    typeof facture.version_enregistrement === 'number' ? facture.version_enregistrement : 1,
  );
  if (cloture && s.principal && !s.formation)
    await ajouterJournal(
      s.utilisateur,
      'MODIFICATION_PAIEMENT_CLOTURE',
      `${TABLE_PAIEMENTS}:${String(enregistre.id ?? '')}`,
      `jour=${String(cloture.date_cloture)};motif=${motif.trim()}`,
    );
  if (!rf.ok && !rf.horsLigne) return { ok: false, message: rf.message || 'Facture non mise à jour.' };
  return {
    ok: true,
    message: r.horsLigne ? 'Hors ligne : paiement mis en attente de synchronisation.' : 'Paiement enregistré.',
  };
}

/** Writes the close of the day (manager or owner). */
export async function cloturerCaisse(
  s: SessionCaisse,
  cloture: Cloture,
  especesComptees: number,
  par: string,
  detailModes: string,
): Promise<{ ok: boolean; message: string; fiche?: Fiche }> {
  if (!peutGererCaisse(s.role))
    return { ok: false, message: 'Clôture de caisse réservée au gestionnaire ou au propriétaire.' };
  const ecart = especesComptees - cloture.especesAttendues;
  const r = await s.depot.enregistrer(
    TABLE_CLOTURES,
    {
      date_cloture: cloture.jour,
      total_encaisse: cloture.total,
      especes_attendues: cloture.especesAttendues,
      especes_comptees: especesComptees,
      ecart,
      detail_modes: detailModes,
      cloture_par: par,
      observations: `Clôturée le ${instantIso(maintenant())}`,
      nombre_paiements: cloture.nombre,
      factures_annulees: cloture.facturesAnnulees.join(', '),
      est_exemple: false,
    },
    s.utilisateur,
    s.formation,
  );
  if (!r.ok && !r.horsLigne) return { ok: false, message: r.message || 'Clôture non enregistrée.' };
  if (s.principal && !s.formation)
    await ajouterJournal(
      s.utilisateur,
      'CLOTURE_CAISSE',
      `${TABLE_CLOTURES}:${String(r.fiche?.id ?? '')}`,
      `jour=${cloture.jour};total=${cloture.total};especes_comptees=${especesComptees};ecart=${ecart}`,
    );
  return { ok: true, message: `Caisse du ${cloture.jour} clôturée.`, fiche: r.fiche };
}

export const aujourdhui = () => dateDuJour(maintenant());
