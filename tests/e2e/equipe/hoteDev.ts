// The real LAN host developer tool as the principal's native bridge, for scenarios run in
// Node: one korval-hote-dev process on loopback, fed one JSON command per line, its state
// file in a temporary folder. `surcharges` lets a scenario answer a command itself once
// (a pull delivered twice, a start refused) while everything else reaches the real host.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

// KORVAL_HOTE_DEV chooses another build of the tool: a Windows one (.exe) runs under wine,
// which sets LOCALAPPDATA itself, so its state folder goes through KORVAL_LOCALAPPDATA.
export const OUTIL = resolve(
  process.env.KORVAL_HOTE_DEV || resolve(__dirname, '../../../build/lanhost/korval-hote-dev'),
);
const SOUS_WINE = OUTIL.endsWith('.exe');

type Reponse = { ok: boolean; resultat?: unknown; erreur?: string };

export interface HoteDev {
  invoquer(nom: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Answers the next call of `nom` with this function instead of the host. */
  surcharger(nom: string, f: (reel: () => Promise<unknown>, args: Record<string, unknown>) => Promise<unknown>): void;
  /** Installs the bridge the client looks for (window.__KORVAL_NATIF__). */
  brancher(): void;
  debrancher(): void;
  /** A device's HTTP request to the host. */
  requete(chemin: string, corps?: unknown, jeton?: string): Promise<{ statut: number; corps: Record<string, unknown> }>;
  url: string;
  processus: ChildProcessWithoutNullStreams;
  fermer(): Promise<void>;
}

export async function lancerHoteDev(): Promise<HoteDev> {
  const dossier = mkdtempSync(join(tmpdir(), 'korval-hote-'));
  const processus = spawn(SOUS_WINE ? 'wine' : OUTIL, SOUS_WINE ? [OUTIL] : [], {
    env: {
      ...process.env,
      KORVAL_HOTE_LOOPBACK: '1',
      LOCALAPPDATA: dossier,
      XDG_DATA_HOME: dossier,
      HOME: dossier,
      // wine reads a Linux path through its Z: drive.
      KORVAL_LOCALAPPDATA: SOUS_WINE ? `Z:${dossier}` : dossier,
    },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const enAttente: ((r: Reponse) => void)[] = [];
  createInterface({ input: processus.stdout }).on('line', (ligne) => enAttente.shift()?.(JSON.parse(ligne) as Reponse));
  processus.stderr.resume();
  const surcharges = new Map<
    string,
    (reel: () => Promise<unknown>, args: Record<string, unknown>) => Promise<unknown>
  >();

  const envoyer = (nom: string, args: Record<string, unknown>) =>
    new Promise<unknown>((ok, echec) => {
      enAttente.push((r) => (r.ok ? ok(r.resultat ?? null) : echec(new Error(r.erreur))));
      processus.stdin.write(`${JSON.stringify({ commande: nom, ...args })}\n`);
    });

  const hote: HoteDev = {
    url: '',
    processus,
    invoquer(nom, args = {}) {
      const surcharge = surcharges.get(nom);
      if (surcharge) {
        surcharges.delete(nom);
        return surcharge(() => envoyer(nom, args), args);
      }
      return envoyer(nom, args).then((r) => {
        if (nom === 'demarrer_serveur_wifi' || nom === 'etat_serveur_wifi') {
          const etat = JSON.parse(String(r)) as { url_base?: string };
          if (etat.url_base) hote.url = etat.url_base;
        }
        return r;
      });
    },
    surcharger(nom, f) {
      surcharges.set(nom, f);
    },
    brancher() {
      (globalThis as Record<string, unknown>).__KORVAL_NATIF__ = { invoquer: hote.invoquer };
    },
    debrancher() {
      delete (globalThis as Record<string, unknown>).__KORVAL_NATIF__;
    },
    async requete(chemin, corps, jeton) {
      const r = await fetch(`${hote.url}${chemin}`, {
        method: corps === undefined ? 'GET' : 'POST',
        headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) },
        body: corps === undefined ? undefined : JSON.stringify(corps),
      });
      return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
    },
    async fermer() {
      hote.debrancher();
      const fin = new Promise((ok) => processus.once('exit', ok));
      processus.stdin.end(`${JSON.stringify({ commande: 'quitter' })}\n`);
      await fin;
      rmSync(dossier, { recursive: true, force: true });
    },
  };
  return hote;
}
