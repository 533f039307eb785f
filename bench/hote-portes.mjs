// Slow clients against the LAN host, on loopback only: 256 connections trickle their request
// bodies from 8 or from 249 addresses (127.0.0.2 and up; the whole of 127/8 is loopback on
// Linux), each opened again the moment the host closes it, while a device on 127.0.0.1 asks
// for /api/wifi/info, again every 0.5 s until it is answered. Prints the time to that first
// answer for each probe. Two paces: 1 byte a second (far below any minimum) and 2 KiB a
// second (above the host's minimum, so only the choice of who gives way can let the device
// in). With --avant, the same for a second build side by side. Not a test.
//
//   node bench/hote-portes.mjs [--hote build/lanhost/korval-hote-dev] [--avant OTHER_BINARY]
//                              [--essais 3] [--limite 40]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { request } from 'node:http';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

const racine = resolve(import.meta.dirname, '..');
const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const HOTE = resolve(option('--hote', join(racine, 'build/lanhost/korval-hote-dev')));
const AVANT = option('--avant', null);
const ESSAIS = Number(option('--essais', '3'));
const LIMITE_MS = Number(option('--limite', '40')) * 1000;
const CONNEXIONS = 256;

const dossier = mkdtempSync(join(tmpdir(), 'korval-portes-'));
const enfants = [];
process.on('exit', () => {
  for (const e of enfants) e.kill('SIGKILL');
  rmSync(dossier, { recursive: true, force: true });
});
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

const SNAPSHOT = JSON.stringify({ identifiant_paquet: 'com.korval.santelia', comptes: [], tables: {} });

function portLibre() {
  return new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

async function demarrerHote(binaire) {
  const proc = spawn(binaire, [], {
    env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', LOCALAPPDATA: mkdtempSync(join(dossier, 'etat-')) },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  enfants.push(proc);
  const ligne = new Promise((ok) => createInterface({ input: proc.stdout }).once('line', ok));
  const port = await portLibre();
  proc.stdin.write(JSON.stringify({ commande: 'demarrer_serveur_wifi', port, snapshotJson: SNAPSHOT }) + '\n');
  const r = JSON.parse(await ligne);
  return { proc, port: JSON.parse(r.resultat).port };
}

// One GET from 127.0.0.1: the status, or 0 when the host closed or refused it.
function info(port) {
  return new Promise((ok) => {
    const r = request(
      { host: '127.0.0.1', port, path: '/api/wifi/info', headers: { Connection: 'close' }, agent: false },
      (rep) => {
        rep.resume();
        rep.on('end', () => ok(rep.statusCode));
      },
    );
    r.setTimeout(5000, () => r.destroy());
    r.on('error', () => ok(0));
    r.end();
  });
}

// Milliseconds until the device's first answer, asking again every 0.5 s; null past the limit.
async function premiereReponse(port) {
  const debut = performance.now();
  while (performance.now() - debut < LIMITE_MS) {
    if ((await info(port)) === 200) return performance.now() - debut;
    await pause(500);
  }
  return null;
}

// 256 connections from `adresses` sources, each sending `octets` every `pas` ms of a
// 1 MB body, and opened again as soon as the host closes it.
function egreneurs(port, adresses, octets, pas) {
  let arret = false;
  let ouvertes = 0;
  const goutte = 'a'.repeat(octets);
  const ouvrir = (i) => {
    if (arret) return;
    const s = connect({ host: '127.0.0.1', port, localAddress: `127.0.0.${2 + (i % adresses)}` });
    let minuterie = null;
    s.on('connect', () => {
      ouvertes++;
      s.write('POST /api/wifi/mutate HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n');
      minuterie = setInterval(() => s.writable && s.write(goutte), pas);
    });
    s.on('error', () => {});
    s.on('close', () => {
      if (minuterie) {
        clearInterval(minuterie);
        ouvertes--;
      }
      if (!arret) setImmediate(() => ouvrir(i));
    });
    return s;
  };
  for (let i = 0; i < CONNEXIONS; i++) ouvrir(i);
  return {
    ouvertes: () => ouvertes,
    arreter() {
      arret = true;
    },
  };
}

async function scenario(binaire, adresses, octets, pas) {
  const { proc, port } = await demarrerHote(binaire);
  const e = egreneurs(port, adresses, octets, pas);
  // Every slot held before the device starts asking.
  for (let i = 0; i < 100 && e.ouvertes() < CONNEXIONS; i++) await pause(50);
  await pause(1000);
  const temps = [];
  for (let i = 0; i < ESSAIS; i++) {
    const t = await premiereReponse(port);
    temps.push(t);
    if (t === null) break; // the next would wait as long
    await pause(1000);
  }
  e.arreter();
  proc.kill('SIGKILL');
  await new Promise((r) => proc.once('exit', r));
  await pause(500);
  return temps
    .map((t) => (t === null ? `aucune réponse en ${LIMITE_MS / 1000} s` : `${(t / 1000).toFixed(3)} s`))
    .join(', ');
}

const cas = [
  ['8 adresses, 1 octet/s', 8, 1, 1000],
  ['249 adresses, 1 octet/s', 249, 1, 1000],
  ['8 adresses, 2 Kio/s', 8, 205, 100],
  ['249 adresses, 2 Kio/s', 249, 205, 100],
];
console.log(
  `\nPremière réponse à un appareil pendant que ${CONNEXIONS} connexions égrènent leur corps (boucle locale, ` +
    `${cpus().length} cœurs, charge ${loadavg()[0].toFixed(1)})\n`,
);
for (const [nom, adresses, octets, pas] of cas) {
  const apres = await scenario(HOTE, adresses, octets, pas);
  const avant = AVANT ? await scenario(resolve(AVANT), adresses, octets, pas) : null;
  console.log(`${nom}\n   hôte : ${apres}${avant ? `\n   avant : ${avant}` : ''}`);
}
process.exit(0);
