// The one path by which the module screen reads and writes records. The principal device
// (and any device in training mode) goes through the record store; a secondary device
// registers its own implementation (changes sent to the LAN host) and the screen is unchanged.
import { enregistrerFiche, lireFiches, supprimerFiches } from '../../store';
import type { Fiche } from '../../model/types';

export interface ResultatDepot {
  ok: boolean;
  /** The record as saved (ok) — the screen shows it in the sheet. */
  fiche?: Fiche;
  message?: string;
  /** The change waits in an offline queue; the screen treats it as a success. */
  horsLigne?: boolean;
  /** Version conflict: the conflict window takes over, the form closes. */
  conflit?: boolean;
  /** Number of records deleted (deletions). */
  nb?: number;
}

export interface DepotFiches {
  /** Records of the table for the given mode (training records only in training mode). */
  lire(table: string, formation: boolean): Promise<Fiche[]>;
  /** `baseVersion` is the version the form was opened on; absent for a new record. */
  enregistrer(
    table: string,
    valeurs: Fiche,
    utilisateur: string,
    formation: boolean,
    baseVersion?: number,
  ): Promise<ResultatDepot>;
  supprimer(table: string, ids: readonly string[], utilisateur: string): Promise<ResultatDepot>;
  /** Called when fresh data arrives from elsewhere (published tables); returns the unsubscribe. */
  abonner?(ecouteur: () => void): () => void;
}

const texteErreur = (e: unknown) => (e instanceof Error && e.message ? e.message : undefined);

export const depotPrincipal: DepotFiches = {
  async lire(table, formation) {
    const fiches = await lireFiches(table);
    return fiches.filter((f) => (f.est_formation === true) === formation);
  },
  async enregistrer(table, valeurs, utilisateur, formation) {
    try {
      const fiche = await enregistrerFiche(table, valeurs, utilisateur, formation);
      return { ok: true, fiche };
    } catch (e) {
      return { ok: false, message: texteErreur(e) };
    }
  },
  async supprimer(table, ids, utilisateur) {
    try {
      const nb = await supprimerFiches(table, ids, utilisateur);
      return { ok: true, nb };
    } catch (e) {
      return { ok: false, message: texteErreur(e) };
    }
  },
};

let depotSecondaire: DepotFiches | null = null;

/** The secondary-device client registers itself here once it holds a session. */
export function definirDepotSecondaire(depot: DepotFiches | null): void {
  depotSecondaire = depot;
}

/** Training mode always writes locally; a secondary device otherwise goes through the host. */
export function choisirDepot(secondaire: boolean, formation: boolean): DepotFiches {
  if (secondaire && !formation && depotSecondaire) return depotSecondaire;
  return depotPrincipal;
}
