// Benchmark of the principal's 2-second LAN cycle with 20 000 records: the cycle's duration
// when nothing changed and when a device changed one record, with the snapshot kept between
// cycles and, for comparison, rebuilt from nothing every cycle as first written; then the CPU
// share of the principal page (Chromium renderer) and of the host tool while idle with
// sharing on. Loopback only; prints figures, asserts nothing. `npm run bench:equipe`.
import { build } from 'vite';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { lancerChromium } from './commun.mjs';

const N = Number(process.env.KORVAL_BANC_FICHES ?? 20000);
const DUREE_REPOS_MS = Number(process.env.KORVAL_BANC_REPOS_MS ?? 20000);
const racine = resolve('bench/equipe-dist');

await build({ configFile: resolve('bench/equipe.vite.config.ts'), logLevel: 'error' });

const serveur = createServer(async (req, res) => {
  let fichier = join(racine, decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  if (!fichier.startsWith(racine) || !(await stat(fichier).catch(() => null))?.isFile())
    fichier = join(racine, 'index.html');
  const type = { '.html': 'text/html; charset=utf-8', '.js': 'application/javascript' }[extname(fichier)];
  res.writeHead(200, { 'Content-Type': type ?? 'application/octet-stream' });
  res.end(await readFile(fichier));
});
await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));

// The LAN host developer tool, one JSON command per line.
const dossier = mkdtempSync(join(tmpdir(), 'korval-banc-hote-'));
const hote = spawn(resolve('build/lanhost/korval-hote-dev'), [], {
  env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', LOCALAPPDATA: dossier, XDG_DATA_HOME: dossier, HOME: dossier },
  stdio: ['pipe', 'pipe', 'ignore'],
});
const attente = [];
createInterface({ input: hote.stdout }).on('line', (l) => attente.shift()?.(JSON.parse(l)));
let urlHote = '';
const commande = (nom, args) =>
  new Promise((ok) => {
    attente.push(ok);
    hote.stdin.write(`${JSON.stringify({ commande: nom, ...args })}\n`);
  }).then((r) => {
    if (nom === 'demarrer_serveur_wifi' && r.ok) urlHote = JSON.parse(r.resultat).url_base;
    return r;
  });

const tempsCpu = (pid) => {
  const champs = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(champs[11]) + Number(champs[12])) / 100; // utime + stime, in seconds (USER_HZ 100)
};

const navigateur = await lancerChromium();
const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const f = (ms) => `${ms.toFixed(1)} ms`;

try {
  const contexte = await navigateur.newContext();
  await contexte.exposeBinding('__korvalNatif', async (_s, nom, args) => commande(nom, args ?? {}));
  await contexte.addInitScript(() => {
    window.__KORVAL_NATIF__ = {
      invoquer: async (nom, args) => {
        const r = await window.__korvalNatif(nom, args);
        if (!r.ok) throw new Error(r.erreur);
        return r.resultat ?? null;
      },
    };
  });
  const page = await contexte.newPage();
  await page.goto(`http://127.0.0.1:${serveur.address().port}/`);
  await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
  const taille = await page.evaluate((n) => window.korvalBanc.preparer(n), N);
  const charge = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
  console.log(`${N} fiches, instantané de ${(taille / 1e6).toFixed(2)} Mo ; charge de la machine ${charge}`);
  console.log(await page.evaluate(() => window.korvalBanc.demarrer()));

  const appareil = async (chemin, corps, jeton) => {
    const r = await fetch(`${urlHote}${chemin}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) },
      body: JSON.stringify(corps),
    });
    return r.json();
  };
  const { token } = await appareil('/api/wifi/login', {
    identifiant: 'infirmiere',
    pin_hash_hex: 'pin-infirmiere',
    mot_de_passe_hash_hex: 'mdp-infirmiere',
    device_label: 'Banc',
  });
  let op = 0;
  const changer = () =>
    appareil(
      '/api/wifi/mutate',
      {
        type: 'upsert',
        table: 'patients_dossiers',
        op_uuid: `banc-op-${++op}`,
        record: { id: `banc-${op}`, nom_complet: `Patient ${op}` },
      },
      token,
    );

  const mesurer = async (tours, avecChangement, sansReutilisation) => {
    const durees = [];
    for (let i = 0; i < tours; i++) {
      if (avecChangement) await changer();
      durees.push(await page.evaluate((s) => window.korvalBanc.cycle(s), sansReutilisation));
    }
    return durees;
  };
  const TOURS = Number(process.env.KORVAL_BANC_TOURS ?? 5);
  await mesurer(2, false, false); // warm-up
  for (const [libelle, sansReutilisation] of [
    ['instantané gardé        ', false],
    ['reconstruit à chaque fois', true],
  ]) {
    const construction = [];
    for (let i = 0; i < TOURS; i++)
      construction.push(await page.evaluate((s) => window.korvalBanc.construire(s), sansReutilisation));
    console.log(`construction de l'instantané, ${libelle} : médiane ${f(mediane(construction))}`);
    for (const avecChangement of [false, true]) {
      const d = await mesurer(TOURS, avecChangement, sansReutilisation);
      const propre = d.map((x) => x.total - x.natif);
      console.log(
        `cycle, ${libelle}, ${avecChangement ? 'avec un changement' : 'sans changement   '} : ` +
          `médiane ${f(mediane(d.map((x) => x.total)))}, dont travail du poste principal ${f(mediane(propre))} ` +
          `(max ${f(Math.max(...propre))}) et commandes natives (pont du banc + hôte) ${f(mediane(d.map((x) => x.natif)))}`,
      );
    }
  }

  const pont = [];
  for (let i = 0; i < TOURS; i++) pont.push(await page.evaluate(() => window.korvalBanc.serialiserPourLePont()));
  console.log(
    `mise en texte de la commande de publication pour le pont natif (chaque cycle) : médiane ${f(mediane(pont))}`,
  );

  // CPU while idle, sharing on: the application's timer, then the written behaviour's.
  const cdp = await navigateur.newBrowserCDPSession();
  const cpuRendu = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return processInfo.filter((p) => p.type === 'renderer').reduce((s, p) => s + p.cpuTime, 0);
  };
  for (const [libelle, armer] of [
    ['instantané gardé        ', () => page.evaluate(() => window.korvalBanc.armer())],
    ['reconstruit à chaque fois', () => page.evaluate(() => window.korvalBanc.armerSansReutilisation())],
  ]) {
    await armer();
    await new Promise((ok) => setTimeout(ok, 2500));
    const [r0, h0, n0, t0] = [await cpuRendu(), tempsCpu(hote.pid), process.cpuUsage(), performance.now()];
    await new Promise((ok) => setTimeout(ok, DUREE_REPOS_MS));
    const [r1, h1, n1, t1] = [await cpuRendu(), tempsCpu(hote.pid), process.cpuUsage(n0), performance.now()];
    await page.evaluate(() => window.korvalBanc.desarmer());
    const s = (t1 - t0) / 1000;
    const pc = (x) => `${((100 * x) / s).toFixed(1)} %`;
    console.log(
      `repos ${s.toFixed(0)} s, partage actif, ${libelle} : poste principal (page) ${pc(r1 - r0)} d'un cœur, ` +
        `hôte ${pc(h1 - h0)}, pont du banc (Node) ${pc((n1.user + n1.system) / 1e6)}`,
    );
  }
} finally {
  await navigateur.close();
  serveur.close();
  hote.stdin.end(`${JSON.stringify({ commande: 'quitter' })}\n`);
  await new Promise((ok) => hote.once('exit', ok));
  rmSync(dossier, { recursive: true, force: true });
}
