// The device credential: the host hands one out at a successful sign-in and judges a device
// that sends it back on that device's own failed attempts only, so that wrong PINs sent by
// anyone else on the Wi-Fi never keep this device out. One per account identifier, kept in
// local storage across sign-outs and page reloads.
import { stockageLocal, type Stockage } from '../../platform/stockage';

const CLE = 'korval-wifi-jetons-appareil';
// A shared tablet may be used by a whole team; beyond that the oldest are forgotten.
const MAX_COMPTES = 20;
const FORME = /^[0-9a-f]{24}\.[0-9a-f]{32}$/;

function lireTout(stockage: Stockage): [string, string][] {
  try {
    const v: unknown = JSON.parse(stockage.lire(CLE) ?? '[]');
    if (!Array.isArray(v)) return [];
    return v.filter(
      (e): e is [string, string] => Array.isArray(e) && typeof e[0] === 'string' && typeof e[1] === 'string',
    );
  } catch {
    return [];
  }
}

/** The credential kept for this identifier, '' when the device has none. */
export function jetonAppareil(identifiant: string, stockage: Stockage = stockageLocal): string {
  return lireTout(stockage).find(([id]) => id === identifiant)?.[1] ?? '';
}

/** Kept after a successful sign-in; anything that is not a credential leaves the kept one alone. */
export function memoriserJetonAppareil(identifiant: string, jeton: unknown, stockage: Stockage = stockageLocal): void {
  if (!identifiant || typeof jeton !== 'string' || !FORME.test(jeton)) return;
  const autres = lireTout(stockage).filter(([id]) => id !== identifiant);
  const liste = [...autres.slice(-(MAX_COMPTES - 1)), [identifiant, jeton]];
  stockage.ecrire(CLE, JSON.stringify(liste));
}
