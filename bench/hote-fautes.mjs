// The LAN host under hostile and failing conditions, measured on loopback in one bounded run:
//   1. threads held by 1 000 trickling clients (open-file limit 1 024, as on many systems),
//      and whether another device is still served;
//   2. changes answered 200 then lost by a kill -9 (8 devices, a pull every 0.5 s);
//   3. replays doubled (8 devices, 130 changes each, then each replays its first one);
//   4. wrong PINs checked per minute (120 attempts per second, the host's clock moved).
// Prints the figures; with --avant, the same for a second build side by side. Not a test.
//
//   node bench/hote-fautes.mjs [--hote build/lanhost/korval-hote-dev] [--avant OTHER_BINARY]
import { readdirSync } from 'node:fs';
import { connect } from 'node:net';
import { Hote, PIN_FAUX, changement, comparer, connecter, http, json, pause } from './robustesse/commun.mjs';

const jeton = async (h) => json((await connecter(h.port)).corps).token;
const tirer = async (h) => ((await h.tirer()).mutations ?? []).map((m) => m.op_uuid);
const fils = (h) => readdirSync(`/proc/${h.proc.pid}/task`).length;

async function egrenage(binaire) {
  const h = new Hote(binaire);
  await h.demarrer({ prefixe: ['sh', '-c', 'ulimit -n 1024; exec "$0"'] });
  const base = fils(h);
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
  const tenus = fils(h) - base;
  const servi = (await http(h.port, 'GET', '/api/wifi/info', '', '', '127.0.0.1', 5000)).code === 200;
  clearInterval(goutte);
  sockets.forEach((s) => s.destroy());
  await h.tuer();
  return `${tenus} fils tenus, autre appareil ${servi ? 'servi' : 'non servi'}`;
}

async function crash(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  const jetons = await Promise.all(Array.from({ length: 8 }, () => jeton(h)));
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
  const tirage = setInterval(async () => (await tirer(h)).forEach((op) => tires.add(op)), 500);
  await pause(2200);
  clearInterval(tirage);
  await h.tuer();
  fin = true;
  await Promise.all(appareils);
  const apres = new Hote(binaire, h.donnees);
  await apres.demarrer();
  (await tirer(apres)).forEach((op) => tires.add(op));
  await apres.tuer();
  const perdus = [...acceptes].filter((op) => !tires.has(op)).length;
  return `${perdus} perdus sur ${acceptes.size} acceptés`;
}

async function rejeux(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  const jetons = await Promise.all(Array.from({ length: 8 }, () => jeton(h)));
  await Promise.all(
    jetons.map(async (j, a) => {
      for (let n = 0; n < 130; n++) await http(h.port, 'POST', '/api/wifi/mutate', changement(`${a}-${n}`), j);
    }),
  );
  let doubles = 0;
  for (const [a, j] of jetons.entries())
    if (!json((await http(h.port, 'POST', '/api/wifi/mutate', changement(`${a}-0`), j)).corps).idempotent) doubles++;
  await h.tuer();
  return `${doubles} sur 8 rejeux appliqués deux fois`;
}

async function devinette(binaire) {
  const h = new Hote(binaire);
  await h.demarrer();
  let verifies = 0;
  // One simulated minute at 120 attempts per second: the host's clock moves 1/120 s each.
  for (let i = 0; i < 7200; i++) {
    const r = await connecter(h.port, { pin_hash_hex: PIN_FAUX });
    if (r.code === 401) verifies++;
    await h.decaler(8 + (i % 3 === 0 ? 1 : 0));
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
await comparer('Hôte réseau local sous conditions hostiles', mesures);
process.exit(0);
