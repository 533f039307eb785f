// The host's snapshot as the device holds it: the tables last adopted (`base`, with the changes
// the host accepted since laid over them) and the marker that lets the next refresh ask only
// for what changed. Answers can overtake one another: a later request already adopted wins.
import { TABLES_FICHES } from '../../model/catalogue';
import { lireSnapshot, texte, type Appel, type Corps, type RepereSnapshot } from './api';
import type { EtatObserve, EtatSecondaire } from './etat';
import type { Tables } from './fileHorsLigne';
import { estDeltaDe, repereDe, tablesDuDelta } from './rafraichissement';
import {
  alerteInjoignable,
  compteDepuisHote,
  memeValeur,
  MSG_ILLISIBLE,
  MSG_REVOQUE_SNAPSHOT,
  structureDepuisHote,
  tablesDuSnapshot,
} from './reponses';

/** What the snapshot needs of the client. */
export interface LiensSnapshot {
  /** Reads the offline queue again, to lay it over what arrives. */
  relire(): Promise<unknown>;
  /** Shows base + queue with the given state. */
  recomposer(partiel: Partial<EtatSecondaire>): void;
  deconnecterLocalement(message: string): void;
}

export class SuiviSnapshot {
  /** The snapshot tables with the changes the host accepted since laid over them. */
  base: Tables | null = null;
  /** What `base` is of the host's snapshot, to be sent only what changed since. */
  private repere: RepereSnapshot | null = null;
  private numeroDemande = 0;
  private dernierAdopte = 0;

  constructor(
    private readonly observe: EtatObserve,
    private readonly liens: LiensSnapshot,
  ) {}

  /** A sign-in: empty tables until the first snapshot. */
  commencer(): void {
    this.base = {};
    this.repere = null;
  }

  /** A sign-out: nothing of the host is kept. */
  oublier(): void {
    this.base = null;
    this.repere = null;
  }

  nouvelleDemande(): number {
    return ++this.numeroDemande;
  }

  async rafraichir(): Promise<void> {
    const jeton = this.observe.etat.jeton;
    if (!jeton) return;
    const numero = this.nouvelleDemande();
    const a = await lireSnapshot(jeton, this.repere);
    if (this.observe.etat.jeton !== jeton) return; // signed out meanwhile
    if (a.etat === 'reponse' && a.statut === 304) {
      // Nothing changed since what the device holds.
      if (numero >= this.dernierAdopte) this.observe.changer({ enLigne: true, alerte: null });
      return;
    }
    if (a.etat !== 'injoignable' && (a.statut === 401 || a.statut === 403)) {
      const erreur = a.etat === 'reponse' ? texte(a.corps.erreur) : '';
      this.liens.deconnecterLocalement(erreur || MSG_REVOQUE_SNAPSHOT);
      return;
    }
    if (a.etat !== 'reponse' || a.corps.ok !== true) {
      this.observe.changer({ enLigne: false, alerte: alerteInjoignable(a) });
      return;
    }
    // Other tabs write the queue too: what they queued is laid over the new tables.
    await this.liens.relire();
    if (this.observe.etat.jeton !== jeton) return;
    this.adopter(a, numero);
  }

  adopter(a: Appel & { etat: 'reponse' }, numero: number): void {
    if (numero < this.dernierAdopte) return; // a later answer is already in place
    const corps: Corps = a.corps;
    const delta = corps.delta === true;
    // A delta from another point than what the device holds (an answer overtaken by a later
    // one) cannot be laid over it: the next beat asks again.
    if (delta && (!estDeltaDe(corps, this.repere) || !this.base)) return;
    const etat = this.observe.etat;
    const compte = memeValeur(etat.compte, corps.compte === undefined ? etat.compte : compteDepuisHote(corps.compte));
    const structure = memeValeur(
      etat.structure,
      corps.structure === undefined ? etat.structure : structureDepuisHote(corps.structure),
    );
    const lues = delta
      ? tablesDuDelta(corps, this.base!)
      : corps.tables === undefined
        ? this.base
        : tablesDuSnapshot(corps.tables, this.base);
    // Unchanged tables keep their arrays: then nothing is redrawn.
    const base = this.base;
    const tables = lues && base && TABLES_FICHES.every((t) => lues[t] === base[t]) ? base : lues;
    if (!compte || !structure || !tables) {
      this.observe.changer({ enLigne: false, alerte: MSG_ILLISIBLE });
      return;
    }
    this.dernierAdopte = numero;
    this.repere = repereDe(a);
    const partiel = { enLigne: true, alerte: null, compte, structure };
    if (tables === this.base) {
      this.observe.changer(partiel);
      return;
    }
    this.base = tables;
    this.liens.recomposer(partiel);
  }
}
