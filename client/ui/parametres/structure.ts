// Saving the organisation settings from the settings screen: store the record, journal
// MAJ_PARAMETRES in the signed-in account's name, and tell the LAN coordination (which
// publishes the new settings to secondary devices when sharing is on).
import { ajouterJournal, ecrireStructure } from '../../store';
import type { Structure } from '../../store/types';

export const MSG_STRUCTURE_ENREGISTREE = 'Identité et préférences documentaires enregistrées.';
export const MSG_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MSG_VISUEL_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const MSG_RETOUR_MANUSCRIT =
  'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';

/** Sent on window after the settings are stored; the team coordination runs a pull cycle. */
export const EVENEMENT_STRUCTURE_ENREGISTREE = 'korval-structure-enregistree';

export async function enregistrerStructure(structure: Structure, utilisateur: string): Promise<void> {
  await ecrireStructure(structure);
  await ajouterJournal(utilisateur || 'proprietaire', 'MAJ_PARAMETRES', 'structure', String(structure.nomOrganisme));
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(EVENEMENT_STRUCTURE_ENREGISTREE));
}

export type ChampVisuel = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
export type DrapeauVisuel = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

// Documents embed the image as it is: only the three formats the chooser offers are taken,
// whatever the file's name says.
const FORMAT_IMAGE = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]+=*$/;

export const estImageAcceptee = (dataUrl: unknown): dataUrl is string =>
  typeof dataUrl === 'string' && FORMAT_IMAGE.test(dataUrl);

/** Reads a chosen file as a data URL; null when it cannot be read or is not PNG/JPEG/WebP. */
export function lireImage(fichier: Blob): Promise<string | null> {
  return new Promise((resolve) => {
    try {
      const lecteur = new FileReader();
      lecteur.onload = () => resolve(estImageAcceptee(lecteur.result) ? lecteur.result : null);
      lecteur.onerror = () => resolve(null);
      lecteur.readAsDataURL(fichier);
    } catch {
      resolve(null);
    }
  });
}
