// Benchmark of the desktop start: the real program (build/shell/korval-santelia) on a fresh
// profile under a private Xvfb, from the process start to the set-up screen's form being on
// screen, with the memory (PSS) of the program and its web processes once there; beside it,
// headless Chromium opening the same files (dist/) from a loopback server, and the same
// program with its app-mode window (build/shell/korval-santelia-appli: Chromium in an app
// window over the program's loopback port, as Edge shows it on Windows). One warm-up run of
// each, then the median of the measured runs. Prints figures; asserts nothing.
// `npm run bench:demarrage` (options: --tours 3).
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { lancerChromium } from './commun.mjs';

const PROGRAMME = resolve(process.env.KORVAL_PROGRAMME ?? 'build/shell/korval-santelia');
const PROGRAMME_APPLI = resolve(process.env.KORVAL_PROGRAMME_APPLI ?? 'build/shell/korval-santelia-appli');
// The app-mode window on a port of its own (beside an open program), Chromium as root here.
const ENV_APPLI = {
  KORVAL_PORT_FENETRE: '47859',
  KORVAL_NAVIGATEUR_OPTIONS: '--no-sandbox --disable-gpu --disable-dev-shm-usage --disable-quic',
};
const i = process.argv.indexOf('--tours');
const TOURS = i > 0 ? Number(process.argv[i + 1]) : 3;
const FORMULAIRE = 'form.korval-carte-porte input';
const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];

// Run in the page once it has loaded: waits for the form, then says when it was seen and
// what the page's own timings were (all in ms since the epoch or since the page's origin).
const SCRIPT = `
  const dejaLa = !!document.querySelector(${JSON.stringify(FORMULAIRE)});
  for (let i = 0; i < 3000 && !document.querySelector(${JSON.stringify(FORMULAIRE)}); i++)
    await new Promise((r) => setTimeout(r, 5));
  const vu = Date.now();
  const nav = performance.getEntriesByType('navigation')[0] || {};
  return { vu, dejaLa, origine: performance.timeOrigin, dcl: nav.domContentLoadedEventEnd, charge: nav.loadEventEnd,
           ressources: performance.getEntriesByType('resource').map((r) => [r.name.split('/').pop(), Math.round(r.responseEnd)]) };`;

function ecranLibre() {
  for (let n = 140; n < 200; n++) if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n;
  throw new Error('aucun numéro d’écran libre pour Xvfb');
}

/** Proportional memory of a process and all its descendants, in MB. */
function memoire(racine) {
  const parents = new Map();
  for (const p of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      parents.set(Number(p), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      /* gone */
    }
  }
  const famille = [racine];
  for (let k = 0; k < famille.length; k++) for (const [p, pp] of parents) if (pp === famille[k]) famille.push(p);
  const parProcessus = [];
  for (const p of famille) {
    try {
      const nom = readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      const pss = Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'))?.[1] ?? 0) / 1024;
      parProcessus.push([nom, pss]);
    } catch {
      /* gone */
    }
  }
  return parProcessus;
}

async function lancerProgramme(display, mesurerMemoire, programme = PROGRAMME, extra = {}) {
  const home = mkdtempSync(join(tmpdir(), 'korval-banc-'));
  mkdirSync(join(home, 'donnees'));
  const t0 = Date.now();
  const enfant = spawn(programme, [], {
    cwd: home,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: {
      PATH: process.env.PATH,
      DISPLAY: display,
      HOME: home,
      XDG_DATA_HOME: join(home, 'donnees'),
      XDG_CACHE_HOME: join(tmpdir(), 'korval-bureau-cache'),
      XDG_RUNTIME_DIR: home,
      KORVAL_TEST_SCRIPT: SCRIPT,
      KORVAL_TEST_GARDER: '1',
      ...extra,
    },
  });
  const fin = new Promise((ok) => enfant.on('exit', ok));
  let sortie = '';
  let erreurs = '';
  enfant.stderr.on('data', (m) => (erreurs += m));
  try {
    const r = await new Promise((ok, ko) => {
      enfant.stdout.on('data', (m) => {
        sortie += m;
        const ligne = sortie.split('\n').find((l) => l.startsWith('KORVAL_TEST_RESULTAT '));
        if (ligne) ok(JSON.parse(ligne.slice('KORVAL_TEST_RESULTAT '.length)));
      });
      enfant.on('exit', (c) => ko(new Error(`programme terminé (${c}) :\n${sortie}\n${erreurs}`)));
      setTimeout(() => ko(new Error(`pas d’écran en 60 s :\n${erreurs}`)), 60000);
    });
    if (r.erreur) throw new Error(r.erreur);
    // Memory once the screen has settled.
    let mem;
    if (mesurerMemoire) {
      await new Promise((ok) => setTimeout(ok, 2000));
      mem = memoire(enfant.pid);
    }
    return {
      pret: r.vu - t0,
      dejaLa: r.dejaLa,
      origine: r.origine - t0,
      dcl: r.origine - t0 + r.dcl,
      charge: r.origine - t0 + r.charge,
      mem,
      ressources: r.ressources,
    };
  } finally {
    enfant.kill('SIGTERM');
    const delai = setTimeout(() => enfant.kill('SIGKILL'), 5000);
    await fin;
    clearTimeout(delai);
    rmSync(home, { recursive: true, force: true });
  }
}

async function servirDist() {
  const racine = resolve('dist');
  const serveur = createServer(async (req, res) => {
    let fichier = join(racine, decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
    if (!fichier.startsWith(racine) || !(await stat(fichier).catch(() => null))?.isFile())
      fichier = join(racine, 'index.html');
    const types = { '.html': 'text/html; charset=utf-8', '.js': 'application/javascript', '.css': 'text/css' };
    res.writeHead(200, { 'Content-Type': types[extname(fichier)] ?? 'application/octet-stream' });
    res.end(await readFile(fichier));
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return { serveur, url: `http://127.0.0.1:${serveur.address().port}/` };
}

async function ouvrirDansChromium(url) {
  const t0 = Date.now();
  const navigateur = await lancerChromium();

  try {
    const page = await navigateur.newPage({ viewport: { width: 1366, height: 900 } });
    await page.goto(url);
    await page.waitForSelector(FORMULAIRE, { timeout: 60000 });
    return Date.now() - t0;
  } finally {
    await navigateur.close();
  }
}

if (!existsSync(PROGRAMME) || !existsSync('dist/index.html')) {
  console.error('Construire d’abord : bash scripts/preparer.sh');
  process.exit(1);
}
const n = ecranLibre();
const xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', '1366x900x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
for (let k = 0; k < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); k++) await new Promise((r) => setTimeout(r, 50));
const { serveur, url } = await servirDist();
try {
  const appli = existsSync(PROGRAMME_APPLI);
  await lancerProgramme(`:${n}`, false);
  await ouvrirDansChromium(url);
  if (appli) await lancerProgramme(`:${n}`, false, PROGRAMME_APPLI, ENV_APPLI);
  const bureau = [];
  const chrome = [];
  const modeAppli = [];
  for (let t = 0; t < TOURS; t++) {
    bureau.push(await lancerProgramme(`:${n}`, t === 0));
    chrome.push(await ouvrirDansChromium(url));
    if (appli) modeAppli.push(await lancerProgramme(`:${n}`, t === 0, PROGRAMME_APPLI, ENV_APPLI));
  }
  const m = (cle) => mediane(bureau.map((b) => b[cle])).toFixed(0);
  const pret = mediane(bureau.map((b) => b.pret));
  const chr = mediane(chrome);
  console.log(
    `Bureau, démarrage → écran d’initialisation utilisable : ${pret.toFixed(0)} ms (objectif < 1000 ms, ` +
      `rapport ${(pret / 1000).toFixed(2)}) ; Chromium sans écran, mêmes fichiers : ${chr.toFixed(0)} ms ` +
      `→ bureau ÷ Chromium ${(pret / chr).toFixed(2)}`,
  );
  console.log(
    `  jalons (ms depuis le lancement) : page créée ${m('origine')}, DOMContentLoaded ${m('dcl')}, load ${m('charge')}` +
      (bureau.some((b) => b.dejaLa) ? ' (formulaire déjà présent au load : borne haute)' : ''),
  );
  const mem = bureau[0].mem;
  console.log(
    `  mémoire (PSS) : ${mem.reduce((s, [, v]) => s + v, 0).toFixed(0)} Mo en tout — ` +
      mem.map(([nom, v]) => `${nom} ${v.toFixed(0)} Mo`).join(', '),
  );
  console.log(
    `  ressources (fin en ms depuis la page) : ${bureau[0].ressources.map(([a, b]) => `${a} ${b}`).join(', ')}`,
  );
  if (appli) {
    const a = (cle) => mediane(modeAppli.map((b) => b[cle])).toFixed(0);
    const memA = modeAppli[0].mem;
    console.log(
      `Mode application (Chromium, fenêtre --app, comme Edge sous Windows), démarrage → écran d’initialisation ` +
        `utilisable : ${a('pret')} ms (WebKitGTK ${pret.toFixed(0)} ms → mode application ÷ WebKitGTK ` +
        `${(Number(a('pret')) / pret).toFixed(2)}) ; jalons : page créée ${a('origine')}, DOMContentLoaded ` +
        `${a('dcl')}, load ${a('charge')} ; mémoire (PSS) ${memA.reduce((s, [, v]) => s + v, 0).toFixed(0)} Mo ` +
        `en ${memA.length} processus`,
    );
  } else console.log(`  (mode application non mesuré : ${PROGRAMME_APPLI} absent)`);
  console.log(`  (médiane de ${TOURS} lancements après un lancement de chauffe)`);
} finally {
  serveur.close();
  xvfb.kill();
}
