// What the team keeps in table meta: the invitation list (key "invitations_equipe", one array
// written back whole) and the LAN host's batch being applied with the position of its next
// element, and the cursor of the last pull stored. The team gives them their meaning; the store only keeps them.
import { ecrireMeta, lireEntreeMeta } from './meta';

export const CLE_INVITATIONS = 'invitations_equipe';
export const CLE_LOT_WIFI = 'lot_wifi_en_cours';
export const CLE_POSITION_LOT_WIFI = 'lot_wifi_position';
/** The cursor of the last pull the principal stored, confirmed to the host after. */
export const CLE_CURSEUR_WIFI = 'curseur_wifi';

/** The stored list as it is, or null when nothing is stored under the key. */
export async function lireListeInvitations(): Promise<unknown[] | null> {
  const enregistrement = await lireEntreeMeta(CLE_INVITATIONS);
  if (!enregistrement) return null;
  return Array.isArray(enregistrement.valeur) ? enregistrement.valeur : [];
}

export function ecrireListeInvitations(liste: readonly unknown[]): Promise<void> {
  return ecrireMeta(CLE_INVITATIONS, liste);
}
