// The offline queue as the secondary client uses it: the store's queue database read and
// checked, with a queue left in local storage by an earlier version carried over first (its
// key is removed only once the store holds every entry). Writes answer whether the browser
// kept them, so that nobody is told a change was kept when it was not.
import type { Stockage } from '../../platform/stockage';
import {
  lireFileHorsLigne,
  mettreEnFile,
  noterRefus,
  reprendreEnFile,
  retirerDeFile,
  type EntreeFile,
} from '../../store';
import { changementValide, CLE_FILE, lireAncienneFile, type ChangementWifi } from './fileHorsLigne';

export interface EnFile {
  rang: number;
  changement: ChangementWifi;
  /** The host's message when it refused the change. */
  refus?: string;
}

export interface LectureFile {
  /** Changes still to send, oldest first. */
  enAttente: EnFile[];
  /** Changes the host refused, kept until the user sends them again or discards them. */
  refusees: EnFile[];
  /** Entries this version cannot send (kept, never sent). */
  ecartees: number;
}

export interface FileAppareil {
  /** The queue, or null when the browser would not let it be read. */
  lire(): Promise<LectureFile | null>;
  ajouter(c: ChangementWifi): Promise<boolean>;
  retirer(rangs: readonly number[]): Promise<boolean>;
  /** Sets the host's refusal on an entry, or clears it (null) so that it is sent again. */
  refuser(rang: number, message: string | null): Promise<boolean>;
}

/** The queue functions of the store, replaceable in tests (a storage that refuses writes). */
export interface AccesFile {
  lire: () => Promise<EntreeFile[]>;
  mettre: (opUuid: string, changement: unknown) => Promise<void>;
  retirer: (rangs: readonly number[]) => Promise<void>;
  refus: (rang: number, refus: string | null) => Promise<void>;
  reprendre: (entrees: readonly { op_uuid: string; changement: unknown }[]) => Promise<void>;
}

const ACCES_STORE: AccesFile = {
  lire: lireFileHorsLigne,
  mettre: mettreEnFile,
  retirer: retirerDeFile,
  refus: noterRefus,
  reprendre: reprendreEnFile,
};

async function reussit(action: () => Promise<void>): Promise<boolean> {
  try {
    await action();
    return true;
  } catch {
    return false;
  }
}

export function creerFileAppareil(local: Stockage, acces: AccesFile = ACCES_STORE): FileAppareil {
  let ecarteesAnciennes = 0;
  async function reprendreAncienne(): Promise<void> {
    if (!local.lire(CLE_FILE)) return;
    const { file, ecartees } = lireAncienneFile(local);
    ecarteesAnciennes = Math.max(ecarteesAnciennes, ecartees);
    // Left where it is when the store refuses: the next read tries again.
    if (await reussit(() => acces.reprendre(file.map((c) => ({ op_uuid: c.op_uuid, changement: c })))))
      local.supprimer(CLE_FILE);
  }
  return {
    async lire() {
      await reprendreAncienne();
      let entrees: EntreeFile[];
      try {
        entrees = await acces.lire();
      } catch {
        return null;
      }
      const lecture: LectureFile = { enAttente: [], refusees: [], ecartees: ecarteesAnciennes };
      for (const e of entrees) {
        const changement = changementValide(e.changement);
        if (!changement || changement.op_uuid !== e.op_uuid) {
          lecture.ecartees++;
          continue;
        }
        if (typeof e.refus === 'string') lecture.refusees.push({ rang: e.rang, changement, refus: e.refus });
        else lecture.enAttente.push({ rang: e.rang, changement });
      }
      return lecture;
    },
    ajouter: (c) => reussit(() => acces.mettre(c.op_uuid, c)),
    retirer: (rangs) => reussit(() => acces.retirer(rangs)),
    refuser: (rang, message) => reussit(() => acces.refus(rang, message)),
  };
}
