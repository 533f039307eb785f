// Sending a reminder: the patient's own number in international form, the owner's text, and
// the reminder instant written on the record (an ordinary save, so it is versioned, journalled
// and carried to the other devices). Every refusal comes back as the sentence to show.
import { instantIso } from '../../model/dates';
import { patientDe, TABLE_PATIENTS } from '../../model/patients';
import { composerRappel, MESSAGE_RAPPEL_CONTROLE, MESSAGE_RAPPEL_RDV } from '../../model/suivi';
import { MSG_SANS_NUMERO, numeroInternational } from '../../model/telephones';
import type { Fiche } from '../../model/types';
import { maintenant } from '../../platform/horloge';
import type { DepotFiches, Structure } from '../../store';
import { ouvrirWhatsApp } from '../../documents/partageWhatsApp';

export const TABLE_RDV = 'rendez_vous_cabinet';
export const TABLE_CONSULTATIONS = 'consultations_medicales';

export interface Session {
  depot: DepotFiches;
  utilisateur: string;
  formation: boolean;
}

const version = (f: Fiche) => (typeof f.version_enregistrement === 'number' ? f.version_enregistrement : 1);

/** A record saved again with some values changed (a new operation on the same record). */
export async function modifierFiche(s: Session, table: string, fiche: Fiche, changements: Fiche) {
  return s.depot.enregistrer(
    table,
    { ...fiche, ...changements, op_uuid: '' },
    s.utilisateur,
    s.formation,
    version(fiche),
  );
}

export async function envoyerRappel(
  s: Session,
  table: string,
  fiche: Fiche,
  patients: readonly Fiche[],
  structure: Structure,
): Promise<string> {
  const patientId = patientDe(fiche, patients);
  const patient = patients.find((p) => p.id === patientId);
  if (!patient) return `${String(fiche.patient_nom ?? 'Ce patient')} n'a pas de dossier patient : ${MSG_SANS_NUMERO}`;
  const numero = numeroInternational(patient.telephone, structure.paysCode);
  if (!numero.ok) return numero.raison;
  const modele =
    table === TABLE_RDV
      ? structure.messageRappelRdv || MESSAGE_RAPPEL_RDV
      : structure.messageRappelControle || MESSAGE_RAPPEL_CONTROLE;
  await ouvrirWhatsApp(composerRappel(modele, fiche, structure.nomOrganisme), numero.numero);
  const r = await modifierFiche(s, table, fiche, { rappel_le: instantIso(maintenant()) });
  if (!r.ok && !r.horsLigne) return r.message || "WhatsApp ouvert, mais l'heure du rappel n'a pas été enregistrée.";
  return `Rappel WhatsApp préparé pour ${String(patient.nom_complet ?? '')} (+${numero.numero}).`;
}

export { TABLE_PATIENTS };
