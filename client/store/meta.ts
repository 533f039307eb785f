// Table meta: one value per key, for the subsystems that keep small state beside the records
// (the automatic backups, the LAN host's batch in flight, the team's invitations). Several keys
// written or removed together go in one transaction, so a reader never sees half of them.
import { ouvrirBase } from './base';
import { dansTransaction } from './transaction';

export async function lireMeta(cle: string): Promise<unknown> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('meta', cle)) as { valeur?: unknown } | undefined;
  return enregistrement?.valeur;
}

/** The stored entry, or undefined when nothing is stored under the key. */
export async function lireEntreeMeta(cle: string): Promise<{ valeur?: unknown } | undefined> {
  const db = await ouvrirBase();
  return (await db.get('meta', cle)) as { valeur?: unknown } | undefined;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  const db = await ouvrirBase();
  await db.put('meta', { cle, valeur });
}

/** Writes every entry, all or none. */
export async function ecrireMetas(entrees: Readonly<Record<string, unknown>>): Promise<void> {
  await dansTransaction(['meta'], async (tx) => {
    const meta = tx.objectStore('meta');
    await Promise.all(Object.entries(entrees).map(([cle, valeur]) => meta.put({ cle, valeur })));
  });
}

/** Removes every key, all or none. */
export async function effacerMetas(cles: readonly string[]): Promise<void> {
  await dansTransaction(['meta'], async (tx) => {
    const meta = tx.objectStore('meta');
    await Promise.all(cles.map((cle) => meta.delete(cle)));
  });
}
