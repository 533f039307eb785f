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
  /** The records last read for this table and mode, if any: shown at once while a fresh read runs. */
  enCache?(table: string, formation: boolean): Fiche[] | undefined;
  /** Called when fresh data arrives from elsewhere (published tables); returns the unsubscribe. */
  abonner?(ecouteur: () => void): () => void;
}

const texteErreur = (e: unknown) => (e instanceof Error && e.message ? e.message : undefined);

// Last read per table and mode. Reading twenty thousand records from IndexedDB costs far more
// than drawing them, so a module opened again shows this copy at once; the screen always reads
// again behind it, and an identical read hands back the same array (nothing is recomputed).
const derniereLecture = new Map<string, Fiche[]>();
const cleCache = (table: string, formation: boolean) => `${table}|${formation ? 'f' : 'o'}`;

const memeVersion = (a: Fiche, b: Fiche) =>
  a.id === b.id &&
  a.op_uuid === b.op_uuid &&
  a.modifie_le === b.modifie_le &&
  a.version_enregistrement === b.version_enregistrement;

export const depotPrincipal: DepotFiches = {
  async lire(table, formation) {
    const fiches = (await lireFiches(table)).filter((f) => (f.est_formation === true) === formation);
    const cle = cleCache(table, formation);
    const avant = derniereLecture.get(cle);
    if (avant && avant.length === fiches.length) {
      const parId = new Map(avant.map((f) => [f.id, f]));
      if (
        fiches.every((f) => {
          const g = parId.get(f.id);
          return !!g && memeVersion(f, g);
        })
      )
        return avant;
    }
    derniereLecture.set(cle, fiches);
    return fiches;
  },
  enCache(table, formation) {
    return derniereLecture.get(cleCache(table, formation));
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
