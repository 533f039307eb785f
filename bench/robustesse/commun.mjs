// What the robustness reproductions share: korval-hote-dev in a child process on loopback
// (its state in a temporary folder, its clock movable), raw HTTP requests from any 127.x
// address, and the side-by-side print of one figure for this build and, with --avant, for
// another build's binary. Not a test: each script prints what it measured.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const racine = resolve(import.meta.dirname, '../..');
const args = process.argv.slice(2);
export const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
export const HOTE = resolve(option('--hote', join(racine, 'build/lanhost/korval-hote-dev')));
export const AVANT = option('--avant', null);

const dossier = mkdtempSync(join(tmpdir(), 'korval-robustesse-'));
const enfants = new Set();
process.on('exit', () => {
  for (const e of enfants) e.kill('SIGKILL');
  rmSync(dossier, { recursive: true, force: true });
});
export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

export const PIN = 'a'.repeat(64);
export const PIN_FAUX = 'c'.repeat(64);
export const SNAPSHOT = JSON.stringify({
  identifiant_paquet: 'com.korval.santelia',
  comptes: [
    {
      actif: true,
      id: 'c1',
      identifiant: 'gest',
      nom_complet: 'G',
      pin_hash_hex: PIN,
      role: 'gestionnaire',
      sel_hex: 'b'.repeat(32),
    },
  ],
  tables: { rendez_vous: [] },
});

function portLibre() {
  return new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

/** One request on its own connection; code 0 when the host did not answer. */
export function http(port, methode, chemin, corps = '', jeton = '', source = '127.0.0.1', delai = 10000) {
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

export const json = (t) => {
  try {
    return JSON.parse(t);
  } catch {
    return {};
  }
};

/** korval-hote-dev with its state folder; `prefixe` wraps the command (limits). */
export class Hote {
  constructor(binaire, donnees) {
    this.binaire = binaire;
    this.donnees = donnees ?? mkdtempSync(join(dossier, 'etat-'));
  }
  async demarrer({ prefixe = [], snapshot = SNAPSHOT } = {}) {
    const [cmd, ...reste] = [...prefixe, this.binaire];
    this.proc = spawn(cmd, reste, {
      env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', LOCALAPPDATA: this.donnees, KORVAL_LOCALAPPDATA: this.donnees },
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    enfants.add(this.proc);
    this.proc.once('exit', () => enfants.delete(this.proc));
    this.attente = [];
    createInterface({ input: this.proc.stdout }).on('line', (l) => this.attente.shift()?.(json(l)));
    const r = await this.commande({
      commande: 'demarrer_serveur_wifi',
      port: await portLibre(),
      snapshotJson: snapshot,
    });
    this.port = json(r.resultat).port;
    return this;
  }
  commande(c) {
    return new Promise((ok) => {
      this.attente.push(ok);
      this.proc.stdin.write(JSON.stringify(c) + '\n');
    });
  }
  /** Sent, never waited for. */
  envoyer(c) {
    this.proc.stdin.write(JSON.stringify(c) + '\n');
  }
  async resultat(c) {
    const r = await this.commande(c);
    return typeof r.resultat === 'string' ? json(r.resultat) : r;
  }
  tirer() {
    return this.resultat({ commande: 'tirer_mutations_wifi' });
  }
  decaler(ms) {
    return this.commande({ commande: 'decaler_horloge', ms });
  }
  async compteurs() {
    return (await this.commande({ commande: 'compteurs' })).resultat ?? {};
  }
  /** Resident memory of the process, in MB. */
  memoireMo() {
    const l = readFileSync(`/proc/${this.proc.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/);
    return l ? Number(l[1]) / 1024 : 0;
  }
  /** Bytes of the state folder's files (whole file and journal). */
  tailleEtat() {
    let total = 0;
    const parcourir = (d) => {
      for (const e of readdirSync(d, { withFileTypes: true })) {
        const p = join(d, e.name);
        if (e.isDirectory()) parcourir(p);
        else total += statSync(p).size;
      }
    };
    parcourir(this.donnees);
    return total;
  }
  tuer() {
    if (!this.proc || this.proc.exitCode !== null || this.proc.signalCode) return Promise.resolve();
    const fin = new Promise((r) => this.proc.once('exit', r));
    this.proc.kill('SIGKILL');
    return fin;
  }
}

export const changement = (op) =>
  JSON.stringify({ type: 'upsert', table: 'rendez_vous', op_uuid: op, record: { id: op } });

export async function connecter(port, corps = {}, source = '127.0.0.1') {
  return http(
    port,
    'POST',
    '/api/wifi/login',
    JSON.stringify({ identifiant: 'gest', pin_hash_hex: PIN, ...corps }),
    '',
    source,
  );
}

/** Prints each figure for this build then, with --avant, for the other one. */
export async function comparer(titre, mesures) {
  console.log(`\n${titre} (boucle locale)\n`);
  for (const [nom, mesure] of mesures) {
    const apres = await mesure(HOTE);
    const avant = AVANT ? await mesure(resolve(AVANT)) : null;
    console.log(`${nom}\n   après : ${apres}${avant !== null ? `\n   avant : ${avant}` : ''}`);
  }
}
