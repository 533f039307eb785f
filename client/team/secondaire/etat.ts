// What a secondary device shows, as one immutable state object that changes only through
// `changer` and tells its listeners: the screens redraw from it, and the module lists from the
// separate tables signal.
import { STRUCTURE_DEFAUT } from '../../store';
import type { Compte, Structure } from '../../store/types';
import type { InfoHote } from './detection';
import type { Tables } from './fileHorsLigne';

/** A change the host refused during a replay: kept, with its message, until the user decides. */
export interface OperationRefusee {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  id: string;
  message: string;
}

export interface EtatSecondaire {
  info: InfoHote | null;
  invite: string;
  jeton: string | null;
  compte: Compte | null;
  structure: Structure;
  /** Snapshot with the queue laid over it; null while signed out. */
  tables: Tables | null;
  enLigne: boolean;
  enAttente: number;
  /** Opening message of the join screen (reason of the last sign-out). */
  message: string;
  /** What went wrong with the last exchange, for the status banner; null when it went well. */
  alerte: string | null;
  /** Queue entries that could not be read and were kept aside. */
  ecartees: number;
  refusees: readonly OperationRefusee[];
}

export const ETAT_SECONDAIRE_INITIAL: EtatSecondaire = {
  info: null,
  invite: '',
  jeton: null,
  compte: null,
  structure: STRUCTURE_DEFAUT,
  tables: null,
  enLigne: true,
  enAttente: 0,
  message: '',
  alerte: null,
  ecartees: 0,
  refusees: [],
};

export class EtatObserve {
  etat: EtatSecondaire = ETAT_SECONDAIRE_INITIAL;
  private readonly ecouteurs = new Set<(e: EtatSecondaire) => void>();
  private readonly ecouteursTables = new Set<() => void>();

  ecouter(f: (e: EtatSecondaire) => void): () => void {
    this.ecouteurs.add(f);
    return () => this.ecouteurs.delete(f);
  }

  ecouterTables(f: () => void): () => void {
    this.ecouteursTables.add(f);
    return () => this.ecouteursTables.delete(f);
  }

  /** Applies the change; listeners hear of it only when a value differs or tables changed. */
  changer(partiel: Partial<EtatSecondaire>, tablesChangees = false): void {
    const cles = Object.keys(partiel) as (keyof EtatSecondaire)[];
    if (!tablesChangees && cles.every((k) => this.etat[k] === partiel[k])) return;
    this.etat = { ...this.etat, ...partiel };
    for (const f of this.ecouteurs) f(this.etat);
    if (tablesChangees) for (const f of this.ecouteursTables) f();
  }
}
