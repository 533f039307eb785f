// The secondary device's clocks: the 4-second beat that replays or refreshes, and the
// 5-minute inactivity rule (no key or pointer press, or the page hidden that long). Timers
// come from the platform layer through `repeter`; nothing runs until `demarrer`.
import { maintenant } from '../../platform/horloge';
import type { Repeter } from '../../platform/minuterie';

const PERIODE_SYNCHRO_SECONDAIRE_MS = 4_000;
export const DUREE_INACTIVITE_WIFI_MS = 300_000;
const INTERVALLE_INACTIVITE_MS = 15_000;

const instant = () => maintenant().getTime();

export class MinuteriesSecondaire {
  private arrets: (() => void)[] = [];
  private derniereActivite = 0;
  private masqueDepuis: number | null = null;

  constructor(private readonly repeter: Repeter) {}

  /** Starts both timers afresh (a sign-in); the activity clock starts now. */
  demarrer(battement: () => void, controleInactivite: () => void): void {
    this.arreter();
    this.derniereActivite = instant();
    this.masqueDepuis = null;
    this.arrets.push(this.repeter(battement, PERIODE_SYNCHRO_SECONDAIRE_MS));
    this.arrets.push(this.repeter(controleInactivite, INTERVALLE_INACTIVITE_MS));
  }

  arreter(): void {
    for (const a of this.arrets) a();
    this.arrets = [];
  }

  noterActivite(): void {
    this.derniereActivite = instant();
  }

  /** Whether 5 minutes have passed since the last activity. */
  inactif(): boolean {
    return instant() - this.derniereActivite >= DUREE_INACTIVITE_WIFI_MS;
  }

  /** Notes the page hidden or shown; true when it comes back after 5 minutes or more hidden. */
  changerVisibilite(cachee: boolean): boolean {
    const t = instant();
    if (cachee) {
      this.masqueDepuis = t;
      return false;
    }
    const depuis = this.masqueDepuis;
    this.masqueDepuis = null;
    return depuis !== null && t - depuis >= DUREE_INACTIVITE_WIFI_MS;
  }
}
