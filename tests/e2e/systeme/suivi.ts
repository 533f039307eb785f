// What the devices were told was accepted, kept beside the run, and the end checks against
// the principal's store, its journal and the host's snapshot.
import { moduleParTable } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import type { EntreeJournal } from '../../../client/store/types';
import { randomUUID } from 'node:crypto';
import type { Appareil, Changement, Issue } from './appareil';
import { aleatoire } from '../../../bench/fixtures';

export const TABLE = 'patients_dossiers';
const CHAMPS = moduleParTable(TABLE)!.champs.map((c) => c.cle);

/** A record's business fields only (the envelope is each side's own). */
export function metier(f: Fiche | null | undefined): Record<string, unknown> | null {
  if (!f) return null;
  const r: Record<string, unknown> = { id: f.id };
  for (const c of CHAMPS) if (f[c] !== undefined) r[c] = f[c];
  return r;
}

export const dormir = (ms: number) => new Promise((r) => setTimeout(r, ms));

interface Attendu {
  fiche: Record<string, unknown> | null; // null once deleted
  upserts: number;
  auteur: string;
}

export class Suivi {
  readonly fiches = new Map<string, Attendu>();
  readonly suppressions = new Map<string, number>();
  readonly operations = new Set<string>();
  idempotents = 0;
  conflits = 0;
  injoignables = 0;
  readonly refus: string[] = [];

  accepter(auteur: string, c: Changement, i: Extract<Issue, { etat: 'accepte' }>): void {
    if (this.operations.has(c.op_uuid)) throw new Error(`opération ${c.op_uuid} acceptée deux fois`);
    this.operations.add(c.op_uuid);
    if (i.idempotent) this.idempotents++;
    if (c.type === 'upsert') {
      const id = String(c.record!.id);
      const a = this.fiches.get(id) ?? { fiche: null, upserts: 0, auteur };
      a.fiche = metier(c.record);
      a.upserts++;
      this.fiches.set(id, a);
    } else {
      const a = this.fiches.get(c.id!);
      if (a) a.fiche = null;
      this.suppressions.set(auteur, (this.suppressions.get(auteur) ?? 0) + 1);
    }
  }

  /** Differences between what was accepted and the principal's table (empty when they agree). */
  ecarts(table: readonly Fiche[]): string[] {
    const parId = new Map(table.map((f) => [String(f.id), f]));
    const ecarts: string[] = [];
    for (const [id, a] of this.fiches) {
      const reel = metier(parId.get(id));
      if (JSON.stringify(reel) !== JSON.stringify(a.fiche))
        ecarts.push(`${id} : attendu ${JSON.stringify(a.fiche)}, trouvé ${JSON.stringify(reel)}`);
    }
    return ecarts;
  }

  /** Journal entries per record against accepted upserts: each applied once, in its author's name. */
  ecartsJournal(journal: readonly EntreeJournal[]): string[] {
    const parCible = new Map<string, EntreeJournal[]>();
    for (const e of journal) {
      if (e.action !== 'CREATION' && e.action !== 'MODIFICATION') continue;
      const l = parCible.get(e.cible) ?? [];
      l.push(e);
      parCible.set(e.cible, l);
    }
    const ecarts: string[] = [];
    for (const [id, a] of this.fiches) {
      const entrees = parCible.get(`${TABLE}:${id}`) ?? [];
      const vues = entrees.map((e) => `${e.action}/${e.utilisateur}`);
      const attendues = Array.from(
        { length: a.upserts },
        (_, k) => `${k === 0 ? 'CREATION' : 'MODIFICATION'}/${a.auteur}`,
      );
      if (JSON.stringify(vues) !== JSON.stringify(attendues))
        ecarts.push(`${id} : journal ${JSON.stringify(vues)}, attendu ${JSON.stringify(attendues)}`);
    }
    for (const [auteur, n] of this.suppressions) {
      const vues = journal.filter((e) => e.action === 'SUPPRESSION_GROUPEE' && e.utilisateur === auteur).length;
      if (vues !== n) ecarts.push(`${auteur} : ${vues} suppressions au journal, ${n} acceptées`);
    }
    return ecarts;
  }
}

export interface OptionsTravail {
  identifiant: string;
  peutSupprimer: boolean;
  changements: number;
  graine: number;
  pauseMaxMs?: number;
}

/**
 * One device's work: creates, edits and deletes of its own patients, every change through the
 * offline queue (sent at once when the host answers, kept and replayed in order otherwise).
 * Records are always sent whole, as the web client does.
 */
export async function travailler(a: Appareil, o: OptionsTravail, suivi: Suivi): Promise<void> {
  const hasard = aleatoire(o.graine);
  const locales = new Map<string, Fiche>();
  const versions = new Map<string, number>();
  const regler = (c: Changement, i: Issue) => {
    if (i.etat === 'accepte') {
      suivi.accepter(o.identifiant, c, i);
      if (c.type === 'upsert') {
        const id = String(c.record!.id);
        const v = Number(i.record?.version_enregistrement);
        versions.set(id, Number.isFinite(v) && !i.idempotent ? v : (versions.get(id) ?? 0) + 1);
      }
    } else if (i.etat === 'conflit') {
      suivi.conflits++;
      const id = String(i.current.id);
      versions.set(id, Number(i.current.version_enregistrement));
    } else if (i.etat === 'refuse') {
      suivi.refus.push(`${o.identifiant} ${c.type} ${i.statut} ${i.erreur}`);
    }
  };
  const preparer = (c: Changement) => {
    if (c.type !== 'upsert') return;
    const v = versions.get(String(c.record!.id));
    if (v === undefined) delete c.base_version;
    else c.base_version = v;
  };
  for (let k = 0; k < o.changements; k++) {
    const vivantes = [...locales.keys()];
    const r = hasard();
    let c: Changement;
    if (vivantes.length === 0 || r < 0.45) {
      const id = randomUUID();
      const fiche: Fiche = {
        id,
        numero_dossier: `DOS-${o.identifiant}-${k}`,
        nom_complet: `Patient ${k} de ${o.identifiant}`,
        telephone: `+242 06 ${String(k).padStart(3, '0')} 00 00`,
        statut: 'Actif',
        antecedents: '',
      };
      locales.set(id, fiche);
      c = { type: 'upsert', table: TABLE, op_uuid: randomUUID(), record: { ...fiche } };
    } else {
      const id = vivantes[Math.floor(hasard() * vivantes.length)]!;
      if (o.peutSupprimer && r < 0.6) {
        locales.delete(id);
        c = { type: 'delete', table: TABLE, op_uuid: randomUUID(), id };
      } else {
        const fiche = { ...locales.get(id)!, antecedents: `Note ${k}`, statut: hasard() < 0.5 ? 'En suivi' : 'Actif' };
        locales.set(id, fiche);
        c = { type: 'upsert', table: TABLE, op_uuid: randomUUID(), record: { ...fiche } };
      }
    }
    a.file.push(c);
    if (!(await a.rejouer(regler, preparer))) suivi.injoignables++;
    await dormir(hasard() * (o.pauseMaxMs ?? 15));
  }
  // Whatever is still queued goes once the host answers again.
  while (!(await a.rejouer(regler, preparer))) await dormir(200);
}

export function mediane(valeurs: readonly number[]): number {
  const t = [...valeurs].sort((x, y) => x - y);
  return t.length === 0 ? NaN : t.length % 2 ? t[(t.length - 1) / 2]! : (t[t.length / 2 - 1]! + t[t.length / 2]!) / 2;
}
