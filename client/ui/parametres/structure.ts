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

// Documents embed the image as it is (and the PDF writer fails on a broken one): only the
// three formats the chooser offers are taken, judged by the file's first bytes, since the
// type in the data URL only repeats what the file's name says.
const FORMAT_IMAGE = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]+=*$/;

const SIGNATURES: Record<string, (o: number[]) => boolean> = {
  png: (o) => [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a].every((v, i) => o[i] === v),
  jpeg: (o) => o[0] === 0xff && o[1] === 0xd8 && o[2] === 0xff,
  webp: (o) => String.fromCharCode(...o.slice(0, 4)) === 'RIFF' && String.fromCharCode(...o.slice(8, 12)) === 'WEBP',
};

export function estImageAcceptee(dataUrl: unknown): dataUrl is string {
  if (typeof dataUrl !== 'string') return false;
  const format = FORMAT_IMAGE.exec(dataUrl)?.[1];
  if (!format) return false;
  let debut: number[];
  try {
    const tete = atob(dataUrl.slice(dataUrl.indexOf(',') + 1, dataUrl.indexOf(',') + 1 + 16));
    debut = Array.from(tete, (c) => c.charCodeAt(0));
  } catch {
    return false;
  }
  const signature = SIGNATURES[format];
  return signature !== undefined && signature(debut);
}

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
