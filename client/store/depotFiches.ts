// The one path by which screens read and write business records. The principal device (and
// any device in training mode) goes through this store; a secondary device registers its own
// implementation (changes sent to the LAN host) and the screens are unchanged. No operation
// throws: every failure comes back as a result with its French message.
import { MODULES } from '../model/catalogue';
import type { Fiche } from '../model/types';
import { creerVueTable, lireVue, vueEnCache, type VueTable } from './copiesTables';
import { chargerExemples } from './exemples';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { lirePremierEcran, type PremierEcran } from './premierEcranConserve';

export interface ResultatDepot {
  ok: boolean;
  /** The record as saved (ok): the screen shows it in the sheet. */
  fiche?: Fiche;
  message?: string;
  /** The change waits in an offline queue; the screen treats it as a success. */
  horsLigne?: boolean;
  /** Version conflict: the conflict window takes over, the form closes. */
  conflit?: boolean;
  /** Number of records deleted or created (deletions, examples). */
  nb?: number;
}

export interface LectureTable {
  ok: boolean;
  /** The records read; an empty view when the table could not be read. */
  vue: VueTable;
  message?: string;
}

/** Records of each module outside training mode, by module id (the dashboard's counts). */
export type Compteurs = Record<string, number>;

export interface ResultatComptage {
  ok: boolean;
  compteurs: Compteurs;
  message?: string;
}

export interface DepotFiches {
  /** Records of the table for the given mode (training records only in training mode). */
  lire(table: string, formation: boolean): Promise<LectureTable>;
  /** What `lire` would give, at once, when the records are already in memory. */
  enCache(table: string, formation: boolean): VueTable | undefined;
  /** `baseVersion` is the version the form was opened on; absent for a new record. */
  enregistrer(
    table: string,
    valeurs: Fiche,
    utilisateur: string,
    formation: boolean,
    baseVersion?: number,
  ): Promise<ResultatDepot>;
  supprimer(table: string, ids: readonly string[], utilisateur: string): Promise<ResultatDepot>;
  compter(): Promise<ResultatComptage>;
  /** Loads the catalogue's examples; `nb` is the number created. */
  chargerExemples(utilisateur: string): Promise<ResultatDepot>;
  /** The list's first screenful kept from an earlier start, when nothing changed the table
   *  since; undefined otherwise. Only where the records are local. */
  premierEcran?(table: string): Promise<PremierEcran | undefined>;
  /** Called when fresh data arrives from elsewhere (published tables); returns the unsubscribe. */
  abonner?(ecouteur: () => void): () => void;
}

const texteErreur = (e: unknown) => (e instanceof Error && e.message ? e.message : undefined);

export const VUE_VIDE: VueTable = creerVueTable([]);

export const depotPrincipal: DepotFiches = {
  async lire(table, formation) {
    try {
      return { ok: true, vue: await lireVue(table, formation) };
    } catch (e) {
      return { ok: false, vue: VUE_VIDE, message: texteErreur(e) };
    }
  },
  enCache: vueEnCache,
  // Speed only: anything unreadable is as if nothing were kept.
  premierEcran: (table) => lirePremierEcran(table).catch(() => undefined),
  async enregistrer(table, valeurs, utilisateur, formation) {
    try {
      return { ok: true, fiche: await enregistrerFiche(table, valeurs, utilisateur, formation) };
    } catch (e) {
      return { ok: false, message: texteErreur(e) };
    }
  },
  async supprimer(table, ids, utilisateur) {
    try {
      return { ok: true, nb: await supprimerFiches(table, ids, utilisateur) };
    } catch (e) {
      return { ok: false, message: texteErreur(e) };
    }
  },
  async compter() {
    try {
      const compteurs: Compteurs = {};
      for (const m of MODULES) compteurs[m.id] = (await lireVue(m.table, false)).fiches.length;
      return { ok: true, compteurs };
    } catch (e) {
      return { ok: false, compteurs: {}, message: texteErreur(e) };
    }
  },
  async chargerExemples(utilisateur) {
    try {
      return { ok: true, nb: await chargerExemples(utilisateur) };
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

/** Training mode always works locally; a secondary device otherwise goes through the host. */
export function choisirDepot(secondaire: boolean, formation: boolean): DepotFiches {
  if (secondaire && !formation && depotSecondaire) return depotSecondaire;
  return depotPrincipal;
}
