// What a pull handed over and a failed cycle could not apply yet, in memory and on disk. The
// host's queue is empty once pulled, so dropping it would lose accepted changes; the next cycle
// applies it first. A pull also empties the host's state file, so a program killed while a
// batch is being applied would lose the rest for good, although the devices were told it was
// accepted: the batch is written to the store before its first element is applied, with the
// position of the next element to apply kept beside it (a small write after each element),
// and read back at the next start. At most the element in flight when the program died can be
// met twice: an upsert carries its op_uuid, which the store already holds then, and a delete of
// a record that is no longer there is skipped.
//
// The host keeps pulled changes until told they are stored here: the cursor of the last pull
// stored is written with the batch, in one transaction, then confirmed to the host. Killed
// anywhere between, the next pull hands the same changes again and those up to the stored
// cursor are skipped, so nothing is lost and nothing applied twice.
import {
  CLE_CURSEUR_WIFI,
  CLE_LOT_WIFI,
  CLE_POSITION_LOT_WIFI,
  ecrireMeta,
  ecrireMetas,
  effacerMetas,
  lireMeta,
} from '../store';

export interface EnSuspens {
  mutations: unknown[];
  essais: number;
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  /** The first element may already be in the store (resumed after the program was killed). */
  peutEtreApplique: boolean;
}

export class LotWifi {
  enSuspens: EnSuspens = {
    mutations: [],
    essais: 0,
    comptes_maj: null,
    invitations_maj: null,
    peutEtreApplique: false,
  };
  ecrit = false;
  private position = 0;
  private curseurStocke: string | null | undefined;

  /** The cursor of the last pull stored here, or null. */
  async curseur(): Promise<string | null> {
    if (this.curseurStocke === undefined) {
      const v = await lireMeta(CLE_CURSEUR_WIFI);
      this.curseurStocke = typeof v === 'string' ? v : null;
    }
    return this.curseurStocke;
  }

  /** Writes the batch, and the cursor of the pull it came with, in one transaction. */
  async ecrire(curseur: string | null = null): Promise<void> {
    const { mutations, comptes_maj, invitations_maj } = this.enSuspens;
    await ecrireMetas({
      [CLE_LOT_WIFI]: { mutations, comptes_maj, invitations_maj },
      [CLE_POSITION_LOT_WIFI]: 0,
      ...(curseur ? { [CLE_CURSEUR_WIFI]: curseur } : {}),
    });
    if (curseur) this.curseurStocke = curseur;
    this.ecrit = true;
    this.position = 0;
  }

  async avancer(): Promise<void> {
    await ecrireMeta(CLE_POSITION_LOT_WIFI, ++this.position);
  }

  async effacer(): Promise<void> {
    if (!this.ecrit) return;
    await effacerMetas([CLE_LOT_WIFI, CLE_POSITION_LOT_WIFI]);
    this.ecrit = false;
  }

  /** Takes up a batch a program left unfinished, from where it stopped; false when there is none. */
  async reprendre(): Promise<boolean> {
    const brut = await lireMeta(CLE_LOT_WIFI);
    if (typeof brut !== 'object' || brut === null) return false;
    const lot = brut as Record<string, unknown>;
    const position = Number((await lireMeta(CLE_POSITION_LOT_WIFI)) ?? 0);
    const mutations = Array.isArray(lot.mutations) ? lot.mutations : [];
    const debut = Number.isInteger(position) && position > 0 ? position : 0;
    this.enSuspens = {
      mutations: mutations.slice(debut),
      essais: 0,
      comptes_maj: Array.isArray(lot.comptes_maj) ? lot.comptes_maj : null,
      invitations_maj: Array.isArray(lot.invitations_maj) ? lot.invitations_maj : null,
      peutEtreApplique: true,
    };
    this.ecrit = true;
    this.position = debut;
    return true;
  }
}
