// The LAN host under hostile and failing conditions, measured on loopback in one bounded run:
//   1. threads held by 1 000 trickling clients (open-file limit 1 024, as on many systems),
//      and whether another device is still served;
//   2. changes answered 200 then lost by a kill -9 (8 devices, a pull every 0.5 s);
//   3. replays doubled (8 devices, 130 changes each, then each replays its first one);
//   4. wrong PINs checked per minute (120 attempts per second, the host's clock moved).
// Prints the figures; with --avant, the same for a second build side by side. Not a test.
//
//   node bench/hote-fautes.mjs [--hote build/lanhost/korval-hote-dev] [--avant OTHER_BINARY]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const racine = resolve(import.meta.dirname, '..');
const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const HOTE = resolve(option('--hote', join(racine, 'build/lanhost/korval-hote-dev')));
const AVANT = option('--avant', null);

const dossier = mkdtempSync(join(tmpdir(), 'korval-fautes-'));
const enfants = [];
process.on('exit', () => {
  for (const e of enfants) e.kill('SIGKILL');
  rmSync(dossier, { recursive: true, force: true });
});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

const SNAPSHOT = JSON.stringify({
  identifiant_paquet: 'com.korval.santelia',
  comptes: [
    {
      actif: true,
      id: 'c1',
      identifiant: 'gest',
      nom_complet: 'G',
      pin_hash_hex: 'a'.repeat(64),
      role: 'gestionnaire',
      sel_hex: 'b'.repeat(32),
    },
  ],
  tables: { rendez_vous: [] },
});
const LOGIN = JSON.stringify({ identifiant: 'gest', pin_hash_hex: 'a'.repeat(64) });

function portLibre() {
  return new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

function http(port, methode, chemin, corps = '', jeton = '', source = '127.0.0.1', delai = 10000) {
  return new Promise((ok) => {
    const entetes = { Connection: 'close', 'Content-Length': Buffer.byteLength(corps) };
    if (jeton) entetes.Authorization = `Bearer ${jeton}`;
    const r = request(
      { host: '127.0.0.1', port, method: methode, path: chemin, headers: entetes, agent: false, localAddress: source },
      (rep) => {
        let t = '';
        rep.on('data', (m) => (t += m));
        rep.on('end', () => ok({ code: rep.statusCode, corps: t }));
      },
    );
    r.setTimeout(delai, () => r.destroy());
    r.on('error', () => ok({ code: 0, corps: '' }));
    r.end(corps);
  });
}

class Hote {
  constructor(binaire, donnees) {
    this.binaire = binaire;
    this.donnees = donnees ?? mkdtempSync(join(dossier, 'etat-'));
  }
  async demarrer(limiteFichiers = null) {
    const cmd = limiteFichiers
      ? ['sh', ['-c', `ulimit -n ${limiteFichiers}; exec "$0"`, this.binaire]]
      : [this.binaire, []];
    this.proc = spawn(cmd[0], cmd[1], {
      env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', LOCALAPPDATA: this.donnees },
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    enfants.push(this.proc);
    this.attente = [];
    createInterface({ input: this.proc.stdout }).on('line', (l) => this.attente.shift()?.(JSON.parse(l)));
    const r = await this.commande({
      commande: 'demarrer_serveur_wifi',
      port: await portLibre(),
      snapshotJson: SNAPSHOT,
    });
    this.port = JSON.parse(r.resultat).port;
  }
  commande(c) {
    return new Promise((ok) => {
      this.attente.push(ok);
      this.proc.stdin.write(JSON.stringify(c) + '\n');
    });
  }
  async tirer() {
    return JSON.parse((await this.commande({ commande: 'tirer_mutations_wifi' })).resultat).mutations.map(
      (m) => m.op_uuid,
    );
  }
  async jeton() {
    return JSON.parse((await http(this.port, 'POST', '/api/wifi/login', LOGIN)).corps).token;
  }
  fils() {
    return readdirSync(`/proc/${this.proc.pid}/task`).length;
  }
  tuer() {
    this.proc.kill('SIGKILL');
    return new Promise((r) => this.proc.once('exit', r));
  }
}

const changement = (op) => JSON.stringify({ type: 'upsert', table: 'rendez_vous', op_uuid: op, record: { id: op } });

async function egrenage(binaire) {
  const h = new Hote(binaire);
  await h.demarrer(1024);
  const base = h.fils();
  const sockets = [];
  for (let i = 0; i < 1000; i++) {
    const s = connect({ host: '127.0.0.1', port: h.port, localAddress: '127.0.0.2' });
    s.on('error', () => {});
    s.write('GET / HTTP/1.1\r\nX-Lent: ');
    sockets.push(s);
    if (i % 100 === 99) await pause(50);
  }
  const goutte = setInterval(() => sockets.forEach((s) => s.writable && s.write('a')), 4000);
  await pause(2000);
  const tenus = h.fils() - base;
  const servi = (await http(h.port, 'GET', '/api/wifi/info', '', '', '127.0.0.1', 5000)).code === 200;
  clearInterval(goutte);
  sockets.forEach((s) => s.destroy());
  await h.tuer();
  return `${tenus} fils tenus, autre appareil ${servi ? 'servi' : 'non servi'}`;
}

async function crash(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  const jetons = await Promise.all(Array.from({ length: 8 }, () => h.jeton()));
  const acceptes = new Set();
  let fin = false;
  const appareils = jetons.map(async (j, a) => {
    for (let n = 0; !fin; n++) {
      const op = `${a}-${n}`;
      const r = await http(h.port, 'POST', '/api/wifi/mutate', changement(op), j);
      if (r.code === 200) acceptes.add(op);
      if (r.code === 0) return;
    }
  });
  const tires = new Set();
  const tirage = setInterval(async () => (await h.tirer()).forEach((op) => tires.add(op)), 500);
  await pause(2200);
  clearInterval(tirage);
  await h.tuer();
  fin = true;
  await Promise.all(appareils);
  const apres = new Hote(binaire, h.donnees);
  await apres.demarrer();
  (await apres.tirer()).forEach((op) => tires.add(op));
  await apres.tuer();
  const perdus = [...acceptes].filter((op) => !tires.has(op)).length;
  return `${perdus} perdus sur ${acceptes.size} acceptés`;
}

async function rejeux(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  const jetons = await Promise.all(Array.from({ length: 8 }, () => h.jeton()));
  await Promise.all(
    jetons.map(async (j, a) => {
      for (let n = 0; n < 130; n++) await http(h.port, 'POST', '/api/wifi/mutate', changement(`${a}-${n}`), j);
    }),
  );
  let doubles = 0;
  for (const [a, j] of jetons.entries())
    if (!JSON.parse((await http(h.port, 'POST', '/api/wifi/mutate', changement(`${a}-0`), j)).corps).idempotent)
      doubles++;
  await h.tuer();
  return `${doubles} sur 8 rejeux appliqués deux fois`;
}

async function devinette(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  let verifies = 0;
  const faux = JSON.stringify({ identifiant: 'gest', pin_hash_hex: 'c'.repeat(64) });
  // One simulated minute at 120 attempts per second: the host's clock moves 1/120 s each.
  for (let i = 0; i < 7200; i++) {
    const r = await http(h.port, 'POST', '/api/wifi/login', faux);
    if (r.code === 401) verifies++;
    await h.commande({ commande: 'decaler_horloge', ms: 8 + (i % 3 === 0 ? 1 : 0) });
  }
  await h.tuer();
  return `${verifies} PIN faux examinés par minute`;
}

const mesures = [
  ['1. 1 000 clients qui égrènent leur requête', egrenage],
  ['2. kill -9 avec des changements non tirés', crash],
  ['3. rejeux après 130 changements × 8 appareils', rejeux],
  ['4. devinette de PIN', devinette],
];
console.log('\nHôte réseau local sous conditions hostiles (boucle locale)\n');
for (const [nom, mesure] of mesures) {
  const apres = await mesure(HOTE);
  const avant = AVANT ? await mesure(resolve(AVANT)) : null;
  console.log(`${nom}\n   hôte : ${apres}${avant ? `\n   avant : ${avant}` : ''}`);
}
process.exit(0);
