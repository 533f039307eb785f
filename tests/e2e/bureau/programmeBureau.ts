// Runs the real desktop program (build/shell/korval-santelia) in a private HOME under X,
// with its developer hook: KORVAL_TEST_SCRIPT is run in the page once loaded and its JSON
// result comes back on stdout. Starts a private Xvfb when no DISPLAY is given.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const PROGRAMME = resolve(process.env.KORVAL_PROGRAMME ?? 'build/shell/korval-santelia');
export const programmeDisponible = existsSync(PROGRAMME);
// The same program with the app-mode window: Chromium in an app window over a loopback port.
export const PROGRAMME_APPLI = resolve(process.env.KORVAL_PROGRAMME_APPLI ?? 'build/shell/korval-santelia-appli');
export const programmeAppliDisponible = existsSync(PROGRAMME_APPLI) && existsSync('/usr/bin/chromium');

/** The app-mode program's switches: its own port (beside any open program), Chromium as root here. */
export function environnementAppli(port: number): Record<string, string> {
  return {
    KORVAL_PORT_FENETRE: String(port),
    KORVAL_NAVIGATEUR_OPTIONS: '--no-sandbox --disable-gpu --disable-dev-shm-usage --disable-quic',
  };
}

const PREFIXE = 'KORVAL_TEST_RESULTAT ';
const DELAI_RESULTAT = 110000;

export interface Maison {
  home: string;
  donnees: string; // XDG_DATA_HOME
}

export function nouvelleMaison(): Maison {
  const home = mkdtempSync(join(tmpdir(), 'korval-bureau-'));
  const donnees = join(home, 'donnees');
  mkdirSync(donnees);
  return { home, donnees };
}

let xvfb: ChildProcess | undefined;
let ecran = process.env.DISPLAY;

/**
 * A display for the window: the caller's, or a private Xvfb kept until arreterEcran(). Xvfb
 * itself takes a free display number and writes it once it accepts clients, so two runs
 * starting at once never pick the same one.
 */
export async function preparerEcran(): Promise<string> {
  if (ecran) return ecran;
  const serveur = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1366x900x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  xvfb = serveur;
  let erreurs = '';
  serveur.stderr!.on('data', (morceau: Buffer) => (erreurs += morceau.toString('utf8')));
  const numero = await new Promise<string>((ok, ko) => {
    let lu = '';
    (serveur.stdio[3] as NodeJS.ReadableStream).on('data', (morceau: Buffer) => {
      lu += morceau.toString('utf8');
      if (lu.includes('\n')) ok(lu.trim());
    });
    serveur.on('error', ko);
    serveur.on('exit', (code) => ko(new Error(`Xvfb arrêté (${code}) avant d’ouvrir un écran :\n${erreurs}`)));
  });
  ecran = `:${numero}`;
  return ecran;
}

export function arreterEcran(): void {
  if (xvfb) {
    xvfb.kill();
    ecran = process.env.DISPLAY;
  }
  xvfb = undefined;
}

export interface Execution {
  resultat: unknown;
  /** Present when the window was kept open: ends the program (SIGTERM) and gives its exit code. */
  fermer: () => Promise<number | null>;
}

/** The program's environment: its private home on the given display, plus the caller's switches. */
export function environnementProgramme(
  maison: Maison,
  display: string,
  extra: Record<string, string>,
): Record<string, string | undefined> {
  return {
    PATH: process.env.PATH,
    DISPLAY: display,
    // xvfb-run's display asks for its cookie; a private Xvfb started here does not.
    ...(process.env.XAUTHORITY ? { XAUTHORITY: process.env.XAUTHORITY } : {}),
    HOME: maison.home,
    XDG_DATA_HOME: maison.donnees,
    // Font and shader caches are shared by the runs: rebuilding them each time only costs time.
    XDG_CACHE_HOME: join(tmpdir(), 'korval-bureau-cache'),
    XDG_RUNTIME_DIR: maison.home,
    ...extra,
  };
}

/**
 * Starts the program with `script` (body of an async function run in the page) and waits for
 * its result. With garder, the window stays open until fermer() is called.
 */
export async function executerDansLaFenetre(
  maison: Maison,
  script: string,
  garder = false,
  programme = PROGRAMME,
  extra: Record<string, string> = {},
): Promise<Execution> {
  const display = await preparerEcran();
  const enfant = spawn(programme, [], {
    cwd: maison.home,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: environnementProgramme(maison, display, {
      KORVAL_TEST_SCRIPT: script,
      ...(garder ? { KORVAL_TEST_GARDER: '1' } : {}),
      ...extra,
    }),
  });
  let sortie = '';
  let erreurs = '';
  const fin = new Promise<number | null>((ok) => enfant.on('exit', (code) => ok(code)));
  const resultat = await new Promise<unknown>((ok, ko) => {
    enfant.stdout!.on('data', (morceau: Buffer) => {
      sortie += morceau.toString('utf8');
      const ligne = sortie.split('\n').find((l) => l.startsWith(PREFIXE));
      if (ligne) ok(JSON.parse(ligne.slice(PREFIXE.length)));
    });
    enfant.stderr!.on('data', (morceau: Buffer) => (erreurs += morceau.toString('utf8')));
    enfant.on('exit', (code) => ko(new Error(`programme terminé (${code}) sans résultat :\n${sortie}\n${erreurs}`)));
    // A deadline, not a wait: a loaded machine can take over a minute to start the window
    // and set up an account; the scenarios' own limit (120 s) stays the last word.
    setTimeout(() => {
      enfant.kill('SIGKILL');
      ko(new Error(`pas de résultat en ${DELAI_RESULTAT / 1000} s :\n${sortie}\n${erreurs}`));
    }, DELAI_RESULTAT);
  });
  const fermer = async () => {
    if (enfant.exitCode === null) enfant.kill('SIGTERM');
    return fin;
  };
  if (!garder) await fin;
  return { resultat, fermer };
}

export interface FenetreX {
  id: string;
  largeur: number;
  hauteur: number;
  x: number; // absolute position on the screen
  y: number;
}

/** The X window whose name is exactly `titre`, with its geometry, from xwininfo. */
export function fenetreNommee(titre: string): FenetreX | undefined {
  const arbre = execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: ecran } }).toString();
  for (const ligne of arbre.split('\n')) {
    const m = /^\s*(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)/.exec(ligne);
    if (m && m[2] === titre)
      return { id: m[1]!, largeur: Number(m[3]), hauteur: Number(m[4]), x: Number(m[5]), y: Number(m[6]) };
  }
  return undefined;
}

/** Number of distinct colours inside the window on a screenshot (1 for a blank window). */
export function couleursDansFenetre(capture: string, f: FenetreX): number {
  const sortie = execFileSync('convert', [
    capture,
    '-crop',
    `${f.largeur}x${f.hauteur}+${f.x}+${f.y}`,
    '-format',
    '%k',
    'info:',
  ]);
  return Number(sortie.toString().trim());
}

export function proprietesX(id: string): string {
  return execFileSync('xprop', ['-id', id], { env: { ...process.env, DISPLAY: ecran } }).toString();
}

export function captureEcran(chemin: string): void {
  execFileSync('import', ['-window', 'root', chemin], { env: { ...process.env, DISPLAY: ecran } });
}
