// Measures of the LAN host against nginx, on loopback only, in one bounded run:
//   snapshot and info with 8 clients (new connection each, keep-alive off on both sides),
//   one client at a time, publication time of a 2.45 MB snapshot, accepted changes per
//   second with 8 clients and 1 then 1 000 sessions.
// Prints the figures and the ratios side by side. Not a test: nothing is asserted.
//
//   node bench/hote.bench.mjs [--hote build/lanhost/korval-hote-dev] [--avant OTHER_BINARY]
//                             [--duree 5]
// With --avant, the same measures are taken on a second build of the host (for example the
// previous version) and shown in a column of their own.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync, existsSync } from 'node:fs';
import { createServer, request } from 'node:http';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { performance } from 'node:perf_hooks';
import { snapshotDeBanc } from './snapshotBanc.mjs';

const racine = resolve(import.meta.dirname, '..');
const args = process.argv.slice(2);
const option = (nom, defaut) => {
  const i = args.indexOf(nom);
  return i >= 0 ? args[i + 1] : defaut;
};
const HOTE = resolve(option('--hote', join(racine, 'build/lanhost/korval-hote-dev')));
const AVANT = option('--avant', null);
const DUREE = Number(option('--duree', '5'));
const CLIENTS = 8;

for (const outil of ['wrk', 'nginx']) {
  const chemin = spawnSync('sh', ['-c', `command -v ${outil} || ls /usr/sbin/${outil} 2>/dev/null`])
    .stdout.toString()
    .trim();
  if (!chemin) {
    console.error(`« ${outil} » est introuvable : apt-get install wrk nginx-light`);
    process.exit(1);
  }
}
if (!existsSync(HOTE)) {
  console.error(`Hôte introuvable : ${HOTE} (construire d'abord : bash scripts/preparer.sh)`);
  process.exit(1);
}

const dossier = mkdtempSync(join(tmpdir(), 'korval-bench-hote-'));
const enfants = [];
const nettoyer = () => {
  for (const e of enfants) e.kill(e.signalArret ?? 'SIGKILL');
  rmSync(dossier, { recursive: true, force: true });
};
process.on('exit', nettoyer);
process.on('SIGINT', () => process.exit(130));

// ---------------------------------------------------------------- data: 5 000 records, ~2.46 MB
const snapshot = JSON.stringify(snapshotDeBanc());
const LOGIN = JSON.stringify({ identifiant: 'gest', pin_hash_hex: 'a'.repeat(64) });

// ---------------------------------------------------------------- helpers
function portLibre() {
  return new Promise((ok) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

function http(port, methode, chemin, corps = '', jeton = '') {
  return new Promise((ok, ko) => {
    const entetes = { Connection: 'close', 'Content-Length': Buffer.byteLength(corps) };
    if (jeton) entetes.Authorization = `Bearer ${jeton}`;
    const r = request(
      { host: '127.0.0.1', port, method: methode, path: chemin, headers: entetes, agent: false },
      (rep) => {
        const morceaux = [];
        rep.on('data', (m) => morceaux.push(m));
        rep.on('end', () => ok({ code: rep.statusCode, corps: Buffer.concat(morceaux) }));
      },
    );
    r.on('error', ko);
    r.end(corps);
  });
}

class Hote {
  constructor(binaire) {
    this.binaire = binaire;
  }
  async demarrer() {
    this.donnees = mkdtempSync(join(dossier, 'etat-'));
    this.proc = spawn(this.binaire, [], {
      env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', LOCALAPPDATA: this.donnees, XDG_DATA_HOME: this.donnees },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    enfants.push(this.proc);
    this.lignes = createInterface({ input: this.proc.stdout });
    this.attente = [];
    this.lignes.on('line', (l) => this.attente.shift()?.(JSON.parse(l)));
    const r = await this.commande({
      commande: 'demarrer_serveur_wifi',
      port: await portLibre(),
      snapshotJson: snapshot,
    });
    this.port = JSON.parse(r.resultat).port;
    this.jeton = await this.connecter();
  }
  commande(c) {
    return new Promise((ok) => {
      this.attente.push(ok);
      this.proc.stdin.write(JSON.stringify(c) + '\n');
    });
  }
  async connecter() {
    const r = await http(this.port, 'POST', '/api/wifi/login', LOGIN);
    return JSON.parse(r.corps).token;
  }
  arreter() {
    this.proc.kill('SIGKILL');
  }
}

async function nginx(fichiers) {
  const racineWeb = join(dossier, 'nginx');
  spawnSync('mkdir', ['-p', racineWeb + '/api/wifi', racineWeb + '/logs']);
  for (const [nom, contenu] of Object.entries(fichiers)) writeFileSync(join(racineWeb, nom), contenu);
  const port = await portLibre();
  const conf = join(racineWeb, 'nginx.conf');
  writeFileSync(
    conf,
    `${process.getuid?.() === 0 ? 'user root;' : ''}
worker_processes auto;
pid ${racineWeb}/nginx.pid;
error_log ${racineWeb}/logs/error.log crit;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  default_type application/json;
  client_body_temp_path ${racineWeb}/logs;
  proxy_temp_path ${racineWeb}/logs;
  fastcgi_temp_path ${racineWeb}/logs;
  uwsgi_temp_path ${racineWeb}/logs;
  scgi_temp_path ${racineWeb}/logs;
  server {
    listen 127.0.0.1:${port};
    root ${racineWeb};
    location = /api/wifi/snapshot { try_files /api/wifi/snapshot.json =404; }
    location = /api/wifi/info { try_files /api/wifi/info.json =404; }
  }
}
`,
  );
  const proc = spawn('nginx', ['-c', conf, '-p', racineWeb, '-g', 'daemon off;'], { stdio: 'ignore' });
  proc.signalArret = 'SIGTERM';
  enfants.push(proc);
  for (let i = 0; i < 100; i++) {
    try {
      if ((await http(port, 'GET', '/api/wifi/info')).code === 200) break;
    } catch {
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  // TERM lets the master stop its workers (a killed master would leave them running).
  return { port, arreter: () => proc.kill('SIGTERM') };
}

// wrk with a new connection for every request (keep-alive off on the client side too).
function wrk(url, { connexions = CLIENTS, fils = 2, duree = DUREE, entetes = [], script = null } = {}) {
  const a = [
    '-t',
    String(Math.min(fils, connexions)),
    '-c',
    String(connexions),
    '-d',
    `${duree}s`,
    '--latency',
    '-H',
    'Connection: close',
  ];
  for (const e of entetes) a.push('-H', e);
  if (script) a.push('-s', script);
  a.push(url);
  return new Promise((ok) => {
    const p = spawn('wrk', a, { stdio: ['ignore', 'pipe', 'inherit'] });
    enfants.push(p);
    let sortie = '';
    p.stdout.on('data', (m) => (sortie += m));
    const garde = setTimeout(() => p.kill('SIGKILL'), (duree + 30) * 1000);
    p.on('close', () => {
      clearTimeout(garde);
      ok(lireWrk(sortie, duree));
    });
  });
}

function lireWrk(sortie, duree) {
  const total = Number(/(\d+) requests in/.exec(sortie)?.[1] ?? 0);
  const non2xx = Number(/Non-2xx or 3xx responses: (\d+)/.exec(sortie)?.[1] ?? 0);
  const secondes = Number(/requests in ([\d.]+)s/.exec(sortie)?.[1] ?? duree);
  const unite = { us: 0.001, ms: 1, s: 1000 };
  const m = /50%\s+([\d.]+)(us|ms|s)/.exec(sortie);
  return {
    parSeconde: Number(/Requests\/sec:\s+([\d.]+)/.exec(sortie)?.[1] ?? 0),
    reussiesParSeconde: (total - non2xx) / secondes,
    medianeMs: m ? Number(m[1]) * unite[m[2]] : NaN,
    erreurs: /Socket errors:.*/.exec(sortie)?.[0] ?? '',
  };
}

function mediane(valeurs) {
  const v = [...valeurs].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

// ---------------------------------------------------------------- measures of one host
async function mesurer(binaire) {
  const hote = new Hote(binaire);
  await hote.demarrer();
  const base = `http://127.0.0.1:${hote.port}`;
  const auth = [`Authorization: Bearer ${hote.jeton}`];
  const snap = await http(hote.port, 'GET', '/api/wifi/snapshot', '', hote.jeton);
  const info = await http(hote.port, 'GET', '/api/wifi/info');
  const r = {
    octetsSnapshot: snap.corps.length,
    fichiers: { 'api/wifi/snapshot.json': snap.corps, 'api/wifi/info.json': info.corps },
  };

  r.snapshot = await wrk(`${base}/api/wifi/snapshot`, { entetes: auth });
  r.info = await wrk(`${base}/api/wifi/info`);
  r.unClient = await wrk(`${base}/api/wifi/info`, { connexions: 1, fils: 1 });

  // Publication: the command as the principal sends it, round trip through the tool.
  const durees = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    await hote.commande({ commande: 'maj_snapshot_wifi', snapshotJson: snapshot });
    durees.push(performance.now() - t);
  }
  r.publication = mediane(durees);
  // The same line with a command that does nothing with it: what the tool's own reading of
  // a 2.45 MB line costs, to tell the command's time apart from its transport.
  const transport = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    await hote.commande({ commande: 'etat_serveur_wifi', snapshotJson: snapshot });
    transport.push(performance.now() - t);
  }
  r.transport = mediane(transport);
  // The first snapshot request after a publication pays for the serialised tables.
  const t = performance.now();
  await http(hote.port, 'GET', '/api/wifi/snapshot', '', hote.jeton);
  r.premierSnapshot = performance.now() - t;

  // Accepted changes: 8 clients, unique op ids, records from a small pool (edits, no
  // conflict since no base is sent); the principal pulls every 2 s as it does.
  const script = join(dossier, 'mutate.lua');
  writeFileSync(
    script,
    `local n, fil = 0, 0
local fils = 0
function setup(t) fils = fils + 1; t:set("fil", fils) end
function init(a) fil = fil end
function request()
  n = n + 1
  local id = "bench-" .. (n % 100)
  local corps = '{"type":"upsert","table":"rendez_vous","op_uuid":"' .. tostring(fil) .. '-' .. n .. '-' .. math.random(1, 1e9) .. '","record":{"id":"' .. id .. '","nom":"Banc"}}'
  return wrk.format("POST", "/api/wifi/mutate", {["Content-Type"] = "application/json", ["Authorization"] = "Bearer ${hote.jeton}", ["Connection"] = "close"}, corps)
end
`,
  );
  const tirer = setInterval(() => hote.commande({ commande: 'tirer_mutations_wifi' }), 2000);
  r.mutate1 = await wrk(`${base}/api/wifi/mutate`, { script });
  // 1 000 sessions, signed in 8 at a time.
  for (let i = 1; i < 1000; i += CLIENTS)
    await Promise.all(Array.from({ length: Math.min(CLIENTS, 1000 - i) }, () => hote.connecter()));
  r.mutate1000 = await wrk(`${base}/api/wifi/mutate`, { script });
  clearInterval(tirer);
  hote.arreter();
  return r;
}

// Publication's peer: parse and write of the same JSON in Node.
function publicationNode() {
  const durees = [];
  for (let i = 0; i < 5; i++) {
    const t = performance.now();
    const v = JSON.parse(snapshot);
    writeFileSync(join(dossier, 'publication.json'), JSON.stringify(v));
    durees.push(performance.now() - t);
  }
  return mediane(durees);
}

// ---------------------------------------------------------------- run and print
const chargeDebut = loadavg()[0];
const apres = await mesurer(HOTE);
const avant = AVANT ? await mesurer(resolve(AVANT)) : null;
const serveur = await nginx(apres.fichiers);
const ng = {
  snapshot: await wrk(`http://127.0.0.1:${serveur.port}/api/wifi/snapshot`),
  info: await wrk(`http://127.0.0.1:${serveur.port}/api/wifi/info`),
  unClient: await wrk(`http://127.0.0.1:${serveur.port}/api/wifi/info`, { connexions: 1, fils: 1 }),
};
serveur.arreter();
const node = publicationNode();

const f = (v, n = 1) => (Number.isFinite(v) ? v.toFixed(n) : '—');
const lignes = [
  ['GET /api/wifi/snapshot, 8 clients (req/s)', (h) => h.snapshot.parSeconde, ng.snapshot.parSeconde, 'ratio', 0],
  ['  latence médiane (ms)', (h) => h.snapshot.medianeMs, ng.snapshot.medianeMs, '', 2],
  ['GET /api/wifi/info, 8 clients (req/s)', (h) => h.info.parSeconde, ng.info.parSeconde, 'ratio', 0],
  ['un client à la fois, latence médiane (ms)', (h) => h.unClient.medianeMs, ng.unClient.medianeMs, '', 3],
  ['maj_snapshot_wifi 2,45 Mo (ms, médiane de 5)', (h) => h.publication, node, 'pair : Node parse + écrit', 1],
  ['  dont la commande seule (ms, sans la lecture de la ligne)', (h) => h.publication - h.transport, node, '', 1],
  ['  premier snapshot après une publication (ms)', (h) => h.premierSnapshot, NaN, '', 1],
  ['POST mutate, 8 clients, 1 session (acceptés/s)', (h) => h.mutate1.reussiesParSeconde, NaN, '', 0],
  ['POST mutate, 8 clients, 1 000 sessions (acceptés/s)', (h) => h.mutate1000.reussiesParSeconde, NaN, '', 0],
];
console.log(
  `\nHôte réseau local contre nginx — ${CLIENTS} clients, nouvelle connexion à chaque requête, ${DUREE} s par mesure`,
);
console.log(
  `snapshot servi : ${(apres.octetsSnapshot / 1e6).toFixed(2)} Mo, 5 000 fiches ; nginx sert les mêmes octets\n`,
);
console.log(`charge de la machine (1 min) : au début ${chargeDebut.toFixed(1)}, à la fin ${loadavg()[0].toFixed(1)}\n`);
const entete = ['mesure', 'hôte', ...(avant ? ['hôte (avant)'] : []), 'pair', 'hôte ÷ pair'];
const table = [entete];
for (const [nom, lire, pair, , n] of lignes) {
  table.push([
    nom,
    f(lire(apres), n),
    ...(avant ? [f(lire(avant), n)] : []),
    f(pair, n),
    Number.isFinite(pair) ? f(lire(apres) / pair, 2) : '',
  ]);
}
const largeurs = entete.map((_, i) => Math.max(...table.map((l) => l[i].length)));
for (const l of table)
  console.log(l.map((c, i) => (i === 0 ? c.padEnd(largeurs[i]) : c.padStart(largeurs[i]))).join('  '));
for (const [nom, h] of [
  ['hôte', apres],
  ['avant', avant],
])
  if (h)
    for (const k of ['snapshot', 'info', 'mutate1', 'mutate1000'])
      if (h[k].erreurs) console.log(`(${nom}, ${k}) ${h[k].erreurs}`);
process.exit(0);
