// A small W3C WebDriver client for WebKitWebDriver: the driver runs on loopback, starts the
// desktop program itself (webkitgtk:browserOptions) and drives its window's page. Only what
// the scenarios use: a session, scripts run in the page, the program's process id, the end.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';

export const PILOTE = process.env.KORVAL_PILOTE_WEBDRIVER ?? 'WebKitWebDriver';

export function piloteDisponible(): boolean {
  try {
    execFileSync(PILOTE, ['--help'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/** A free TCP port on loopback, for the driver to listen on. */
export function portLibre(): Promise<number> {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address() as { port: number };
      s.close(() => ok(port));
    });
  });
}

const attendreMs = (ms: number) => new Promise((r) => setTimeout(r, ms));

export class ErreurPage extends Error {}

export interface OptionsSession {
  binaire: string;
  args?: string[];
  /** Environment of the driver, hence of the program it starts. */
  env: NodeJS.ProcessEnv;
  /** Longest a script may run in the page. */
  delaiScriptMs?: number;
}

export class SessionWebDriver {
  private constructor(
    private readonly pilote: ChildProcess,
    private readonly base: string,
    readonly id: string,
    private readonly journal: { texte: string },
  ) {}

  static async ouvrir(o: OptionsSession): Promise<SessionWebDriver> {
    const port = await portLibre();
    const pilote = spawn(PILOTE, [`--port=${port}`, '--host=127.0.0.1'], {
      env: o.env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const journal = { texte: '' };
    const noter = (m: Buffer) => {
      journal.texte = (journal.texte + m.toString('utf8')).slice(-20000);
    };
    pilote.stdout!.on('data', noter);
    pilote.stderr!.on('data', noter);
    const base = `http://127.0.0.1:${port}`;
    try {
      for (let i = 0; ; i++) {
        const pret = await fetch(`${base}/status`)
          .then((r) => r.json() as Promise<{ value?: { ready?: boolean } }>)
          .then((j) => j.value?.ready === true)
          .catch(() => false);
        if (pret) break;
        if (i > 200 || pilote.exitCode !== null) throw new Error(`pilote WebDriver absent :\n${journal.texte}`);
        await attendreMs(50);
      }
      const reponse = await demander(base, 'POST', '/session', {
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary: o.binaire, args: o.args ?? [] } },
        },
      });
      const id = (reponse as { sessionId: string }).sessionId;
      const session = new SessionWebDriver(pilote, base, id, journal);
      await demander(base, 'POST', `/session/${id}/timeouts`, { script: o.delaiScriptMs ?? 120000 });
      return session;
    } catch (e) {
      pilote.kill('SIGKILL');
      throw new Error(`${(e as Error).message}\n${journal.texte}`, { cause: e });
    }
  }

  /** What the driver and the program wrote lately (for failure messages). */
  get sorties(): string {
    return this.journal.texte;
  }

  /**
   * Runs `corps` (body of an async function; `args` is in scope) in the page and gives its
   * result back. A throw in the page rejects with ErreurPage and the page's text.
   */
  async executer<T = unknown>(corps: string, args: unknown = null): Promise<T> {
    const script = `const fin = arguments[arguments.length - 1];
      const args = arguments[0];
      (async () => { ${corps}\n })().then(
        (v) => fin({ ok: true, v: v === undefined ? null : v }),
        (e) => fin({ ok: false, e: String(e) + ' — ' + String(e && e.stack) }));`;
    const r = (await demander(this.base, 'POST', `/session/${this.id}/execute/async`, {
      script,
      args: [args],
    })) as { ok: boolean; v?: T; e?: string };
    if (!r.ok) throw new ErreurPage(r.e);
    return r.v as T;
  }

  /** Process id of the program the driver started (its only child). */
  pidProgramme(): number {
    const sortie = execFileSync('ps', ['-o', 'pid=', '--ppid', String(this.pilote.pid)]).toString();
    const pids = sortie
      .split('\n')
      .map((l) => Number(l.trim()))
      .filter((n) => n > 0);
    if (pids.length === 0) throw new Error('programme introuvable sous le pilote');
    return pids[0]!;
  }

  /** Ends the session (the driver closes the program), then the driver. */
  async fermer(): Promise<void> {
    if (this.pilote.exitCode === null) {
      await demander(this.base, 'DELETE', `/session/${this.id}`).catch(() => {});
      const fin = new Promise((ok) => this.pilote.once('exit', ok));
      this.pilote.kill('SIGTERM');
      await Promise.race([fin, attendreMs(5000)]);
      if (this.pilote.exitCode === null) this.pilote.kill('SIGKILL');
    }
  }

  /** The driver alone, without a word to the program (after the program was killed). */
  arreterPilote(): void {
    if (this.pilote.exitCode === null) this.pilote.kill('SIGKILL');
  }
}

async function demander(base: string, methode: string, chemin: string, corps?: unknown): Promise<unknown> {
  const r = await fetch(`${base}${chemin}`, {
    method: methode,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: corps === undefined ? undefined : JSON.stringify(corps),
    // A program that never opens its window must not hold the run for the fetch's 5 minutes.
    signal: AbortSignal.timeout(chemin === '/session' ? 90000 : 600000),
  });
  const j = (await r.json().catch(() => ({}))) as { value?: unknown };
  const v = j.value as { error?: string; message?: string } | undefined;
  if (!r.ok || (v && typeof v === 'object' && 'error' in v && v.error)) {
    throw new Error(`WebDriver ${methode} ${chemin} : ${r.status} ${v?.error ?? ''} ${v?.message ?? ''}`);
  }
  return j.value;
}
