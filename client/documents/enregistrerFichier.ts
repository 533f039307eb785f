// enregistrerFichier: the single routine that delivers every produced file (PDF, CSV,
// backup, synchronisation package, certificate). In the desktop window it hands the bytes to
// the native command enregistrer_fichier_local; in a browser it offers them as a download.
// It never throws: the outcome is a result object with the message to show.
import { IDENTITE } from '../model';
import { invoquerNatif, pontNatifDisponible } from '../platform/pontNatif';
import { texteErreur } from '../model/valeurs';

export interface ResultatEnregistrement {
  ok: boolean;
  /** Full path of the written file (desktop) or the file name (browser); absent on failure. */
  chemin?: string;
  message: string;
}

/** Offers bytes as a browser download under `nom`. */
export type Telecharger = (octets: Uint8Array, nom: string, typeMime: string) => void;

export interface DependancesEnregistrement {
  pontDisponible: () => boolean;
  invoquer: <T>(nom: string, args: Record<string, unknown>) => Promise<T>;
  telecharger: Telecharger;
}

/**
 * The application folder name passed to the shell: the title with accents removed (Unicode
 * decomposition, combining marks dropped), anything but letters, digits, spaces, "_" and "-"
 * removed, trimmed; "KORVAL" when nothing is left.
 */
export function nomDossierApplication(titre: string = IDENTITE.nom): string {
  const nom = titre
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[^\p{L}\p{N} _-]/gu, '')
    .trim();
  return nom || 'KORVAL';
}

function decoderBase64(contenu: string): Uint8Array {
  const binaire = atob(contenu.replace(/[\s]/g, ''));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

/** Blob + temporary anchor; the object address is released 1.5 s later. */
export const telechargerNavigateur: Telecharger = (octets, nom, typeMime) => {
  const blob = new Blob([octets as BlobPart], { type: typeMime });
  const adresse = URL.createObjectURL(blob);
  const lien = document.createElement('a');
  lien.href = adresse;
  lien.download = nom;
  lien.rel = 'noopener';
  lien.style.display = 'none';
  document.body.appendChild(lien);
  try {
    lien.click();
  } finally {
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(adresse), 1500);
  }
};

const DEPENDANCES: DependancesEnregistrement = {
  pontDisponible: pontNatifDisponible,
  invoquer: invoquerNatif,
  telecharger: telechargerNavigateur,
};

export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  ouvrirApres = false,
  dependances: DependancesEnregistrement = DEPENDANCES,
): Promise<ResultatEnregistrement> {
  if (dependances.pontDisponible()) {
    try {
      const chemin = await dependances.invoquer<string>('enregistrer_fichier_local', {
        dossierApp: nomDossierApplication(),
        nomFichier,
        contenuBase64,
        ouvrirApres,
      });
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Windows : ${texteErreur(e)}` };
    }
  }
  try {
    dependances.telecharger(decoderBase64(contenuBase64), nomFichier, typeMime);
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}
