// Merging what the LAN host hands back with what the principal changed meanwhile. While the
// host holds unpulled account or invitation changes it ignores the published ones, so a pull
// can return copies older than the principal's rows. Accounts: a field the principal changed
// and has not yet seen the host take keeps the principal's value, and a deactivation on the
// principal is never undone by the host. Invitations: only the principal creates them, so the
// principal's list decides which exist and the host contributes their progress (status).
import type { Compte } from '../store';
import type { Invitation } from './invitations';

type Ligne = Record<string, unknown>;

/**
 * Account fields changed on the principal that the host may not hold yet. A change is taken
 * as known to the host once a publication that carries it has completed and a later pull,
 * started after that publication, reports no account change on the host (the host then
 * accepted every publication in between).
 */
export class SuiviComptes {
  private horloge = 0;
  private enAttente = new Map<string, { champs: Set<string>; depuis: number; publieA?: number }>();

  /** The principal changed these fields of the account. */
  changementLocal(id: string, champs: readonly string[]): void {
    const entree = this.enAttente.get(id) ?? { champs: new Set<string>(), depuis: 0 };
    for (const c of champs) entree.champs.add(c);
    entree.depuis = ++this.horloge;
    entree.publieA = undefined;
    this.enAttente.set(id, entree);
  }

  /** Call before reading the accounts for a publication; pass the result to publie(). */
  lectureAvantPublication(): number {
    return ++this.horloge;
  }

  /** A publication built from a read taken at `lecture` has completed. */
  publie(lecture: number): void {
    const fin = ++this.horloge;
    for (const e of this.enAttente.values()) if (e.depuis < lecture) e.publieA = fin;
  }

  /** Call right before the pull command; pass the result to fusionner(). */
  debutTirage(): number {
    return ++this.horloge;
  }

  /**
   * The rows to write after a pull started at `debut`: for each row the host returned, the
   * host's row with the principal's pending fields laid over it; rows equal to the local one
   * are left out. With `comptesMaj` null, confirms the changes published before the pull.
   */
  fusionner(debut: number, comptesMaj: unknown, locaux: readonly Compte[]): Compte[] {
    if (!Array.isArray(comptesMaj)) {
      for (const [id, e] of this.enAttente) if (e.publieA !== undefined && e.publieA < debut) this.enAttente.delete(id);
      return [];
    }
    const parId = new Map(locaux.map((c) => [c.id, c]));
    const aEcrire: Compte[] = [];
    for (const brut of comptesMaj) {
      if (typeof brut !== 'object' || brut === null || typeof (brut as Ligne).id !== 'string') continue;
      const distant = brut as Compte;
      const local = parId.get(distant.id);
      const fusion: Ligne = { ...distant };
      const attente = this.enAttente.get(distant.id);
      if (local && attente) for (const c of attente.champs) fusion[c] = (local as unknown as Ligne)[c];
      if (local && local.actif === false && !attente?.champs.has('actif')) fusion.actif = false;
      if (!local || JSON.stringify(fusion) !== JSON.stringify(local)) aEcrire.push(fusion as unknown as Compte);
    }
    // The host's copy predates whatever it ignored: everything pending must be published again.
    for (const e of this.enAttente.values()) e.publieA = undefined;
    return aEcrire;
  }

  enAttenteDe(id: string): boolean {
    return this.enAttente.has(id);
  }
}

const RANG_STATUT: Readonly<Record<string, number>> = { active: 0, reservee: 1, expiree: 2, consommee: 3, annulee: 4 };
const rang = (s: unknown) => RANG_STATUT[String(s)] ?? 0;
const cleInvitation = (i: Invitation) => `${i.code}|${i.collaborateur_id}|${i.cree_le}`;

/**
 * The principal's list with the host's progress: each invitation the host also holds takes
 * the further-advanced status of the two (statuses only move forward); an invitation the
 * host did not know stays as it is; invitations only the host still lists (fallen past the
 * principal's 30) stay out.
 */
export function fusionnerInvitations(locales: readonly Invitation[], distantes: readonly unknown[]): Invitation[] {
  const parCle = new Map<string, Invitation>();
  for (const d of distantes) {
    if (typeof d === 'object' && d !== null && typeof (d as Invitation).code === 'string') {
      parCle.set(cleInvitation(d as Invitation), d as Invitation);
    }
  }
  return locales.map((l) => {
    const d = parCle.get(cleInvitation(l));
    return d && rang(d.statut) > rang(l.statut) ? { ...l, statut: d.statut } : l;
  });
}
