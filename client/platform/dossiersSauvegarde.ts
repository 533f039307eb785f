// The desktop's backup folders through the native commands: one place is the Documents
// folder ("" as lieu), the other a removable drive's root as the drive listing gives it. The
// shell limits each command to its own backup folder and to automatic-backup names.
import { invoquerNatif, pontNatifDisponible } from './pontNatif';

export interface SupportAmovible {
  chemin: string;
  nom: string;
}

export interface FichierDeLieu {
  nom: string;
  taille: number;
}

export interface DossiersSauvegarde {
  disponible(): boolean;
  supports(): Promise<SupportAmovible[]>;
  ecrire(lieu: string, nom: string, base64: string): Promise<string>;
  lire(lieu: string, nom: string): Promise<string>;
  lister(lieu: string): Promise<FichierDeLieu[]>;
  supprimer(lieu: string, nom: string): Promise<void>;
}

export const dossiersNatifs: DossiersSauvegarde = {
  disponible: pontNatifDisponible,
  supports: async () => JSON.parse(await invoquerNatif<string>('lister_supports_amovibles')) as SupportAmovible[],
  ecrire: (lieu, nomFichier, contenuBase64) =>
    invoquerNatif<string>('ecrire_sauvegarde_auto', { lieu, nomFichier, contenuBase64 }),
  lire: (lieu, nomFichier) => invoquerNatif<string>('lire_sauvegarde_auto', { lieu, nomFichier }),
  lister: async (lieu) =>
    JSON.parse(await invoquerNatif<string>('lister_sauvegardes_auto', { lieu })) as FichierDeLieu[],
  supprimer: async (lieu, nomFichier) => {
    await invoquerNatif('supprimer_sauvegarde_auto', { lieu, nomFichier });
  },
};
