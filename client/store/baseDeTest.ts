// Test support: every test starts from a deleted database and the real clock and UUIDs.
import { deleteDB } from 'idb';
import { reinitialiserUuid } from '../platform/crypto';
import { reinitialiserHorloge } from '../platform/horloge';
import { fermerBase, NOM_BASE } from './base';

export async function baseVierge(): Promise<void> {
  await fermerBase();
  await deleteDB(NOM_BASE);
  reinitialiserHorloge();
  reinitialiserUuid();
}

/** A clock that gives the listed instants in turn, then stays on the last. */
export function horlogeSequence(...instants: string[]): () => Date {
  let i = 0;
  return () => new Date(instants[Math.min(i++, instants.length - 1)]!);
}
