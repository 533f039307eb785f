// A phone without screens, served by the LAN host itself (same origin as the API): the real
// secondary client signed in with a token the benchmark obtained, refreshing on its own
// 4-second timer (which the benchmark can pause to time single refreshes). Exposes
// window.korvalTelephone.
import { pbkdf2Logiciel } from '../../client/platform/crypto';
import type { Repeter } from '../../client/platform/minuterie';
import type { Stockage } from '../../client/platform/stockage';
import { ClientSecondaire } from '../../client/team/secondaire/client';

const memoire = (): Stockage => {
  const m = new Map<string, string>();
  return {
    lire: (k) => m.get(k) ?? null,
    ecrire: (k, v) => void m.set(k, v),
    supprimer: (k) => void m.delete(k),
  } as Stockage;
};

let enPause = false;
const repeter: Repeter = (f, ms) => {
  const id = setInterval(() => {
    if (!enPause) f();
  }, ms);
  return () => clearInterval(id);
};

const client = new ClientSecondaire({ session: memoire(), local: memoire(), repeter });
let ids = 0;

const telephone = {
  entrer(jeton: string, compte: unknown): void {
    client.adopterConnexion({ token: jeton, compte });
  },
  pause(p: boolean): void {
    enPause = p;
  },
  async rafraichir(): Promise<void> {
    await client.rafraichirSnapshot();
  },
  /** The refresh as first written: the whole snapshot, every time. */
  async rafraichirEntier(): Promise<void> {
    (client as unknown as { repere: unknown }).repere = null;
    await client.rafraichirSnapshot();
  },
  activite(): void {
    client.noterActivite();
  },
  nombre(table: string): number {
    return client.etat.tables?.[table]?.length ?? -1;
  },
  contient(table: string, id: string): boolean {
    return !!client.etat.tables?.[table]?.some((f) => f.id === id);
  },
  async changer(table: string, prefixe: string): Promise<string> {
    const id = `${prefixe}-${++ids}`;
    const r = await client.soumettreChangementWifi({
      type: 'upsert',
      table,
      record: { id, nom_complet: `Patient ${id}` },
    });
    if (!r.ok) throw new Error(r.message ?? 'changement refusé');
    return id;
  },
  /** A sign-in's two PBKDF2 runs on the path a phone takes without WebCrypto (over http). */
  async hacher(iterations: number): Promise<number> {
    const t0 = performance.now();
    await pbkdf2Logiciel('1234', 'a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5', iterations);
    await pbkdf2Logiciel('motdepasse', 'a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5', iterations);
    return performance.now() - t0;
  },
};

(window as unknown as { korvalTelephone: typeof telephone }).korvalTelephone = telephone;
document.body.dataset.pret = '1';
