// Soak benchmark of LAN sharing at clinic scale: the principal page (real store, 20 000 records,
// its own 2-second cycle) against the host tool, and 5 phones (the real secondary client in
// Chromium pages served by the host, CPU slowed 4x), first idle (a user input now and then keeps
// their sessions), then each phone writing a record now and then. Prints, beside the goals and
// the figures of the code before (whole snapshot every 4 s: computed from its size and measured
// by a whole-snapshot refresh on the same phone): bytes per phone per minute, the phone's main-
// thread time per refresh, host and principal CPU, and device -> principal latency.
// Loopback only; prints figures, asserts nothing.
//   npm run bench:echelle -- [--minutes=N]   (N minutes per phase; default 1, the soak is 5+5)
import { build } from 'vite';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { lancerChromium, mediane, ralentir, servirDossier } from './commun.mjs';

const arg = (nom, defaut) => {
  const a = process.argv.find((x) => x.startsWith(`--${nom}=`));
  return a ? Number(a.split('=')[1]) : defaut;
};
const MINUTES = arg('minutes', 1);
const N = arg('fiches', 20000);
const TELEPHONES = arg('telephones', 5);
const RALENTI = 4;
const PERIODE_CHANGEMENT_MS = 20_000; // each phone, in the changes phase
const attendre = (ms) => new Promise((ok) => setTimeout(ok, ms));
const ko = (o) => `${(o / 1024).toFixed(1)} Ko`;
const ms = (x) => `${x.toFixed(1)} ms`;

await build({ configFile: resolve('bench/equipe.vite.config.ts'), logLevel: 'error' });
await build({ configFile: resolve('bench/echelle.vite.config.ts'), logLevel: 'error' });
const principalServi = await servirDossier(resolve('bench/equipe-dist'));

const dossier = mkdtempSync(join(tmpdir(), 'korval-banc-echelle-'));
const hote = spawn(resolve('build/lanhost/korval-hote-dev'), [], {
  env: {
    ...process.env,
    KORVAL_HOTE_LOOPBACK: '1',
    KORVAL_HOTE_DIST: resolve('bench/echelle-dist'),
    LOCALAPPDATA: dossier,
    XDG_DATA_HOME: dossier,
    HOME: dossier,
  },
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
const tempsCpuHote = () => {
  const champs = readFileSync(`/proc/${hote.pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(champs[11]) + Number(champs[12])) / 100;
};
const metrique = async (cdp, nom) =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === nom).value;
// Main-thread time of a page: the wall time of its tasks (slowed 4x by the throttling, and
// stretched by any load on the machine) and the thread's CPU time (which the throttling does
// not slow: it pauses the thread instead).
const filPrincipal = async (cdp) => ({
  taches: await metrique(cdp, 'TaskDuration'),
  cpu: await metrique(cdp, 'ThreadTime'),
});

const navigateur = await lancerChromium();
try {
  // The principal.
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
  const principal = await contexte.newPage();
  await principal.goto(principalServi.url);
  await principal.waitForSelector('body[data-pret="1"]', { state: 'attached' });
  const taille = await principal.evaluate((n) => window.korvalBanc.preparer(n), N);
  await principal.evaluate(() => window.korvalBanc.demarrer());
  await principal.evaluate(() => window.korvalBanc.armer()); // the application's own 2-second cycle
  const cdpPrincipal = await principal.context().newCDPSession(principal);
  await cdpPrincipal.send('Performance.enable');
  const charge = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
  console.log(
    `${N} fiches, instantané de ${(taille / 1e6).toFixed(2)} Mo ; ${TELEPHONES} téléphones ralentis ${RALENTI}x ; ` +
      `${MINUTES} min par phase ; charge de la machine ${charge}`,
  );

  // The phones, each in its own context, signed in through the API (hash texts as stored).
  const telephones = [];
  for (let i = 0; i < TELEPHONES; i++) {
    const r = await fetch(`${urlHote}/api/wifi/login`, {
      method: 'POST',
      body: JSON.stringify({
        identifiant: 'infirmiere',
        pin_hash_hex: 'pin-infirmiere',
        mot_de_passe_hash_hex: 'mdp-infirmiere',
        device_label: `Téléphone ${i + 1}`,
      }),
    }).then((x) => x.json());
    const ctx = await navigateur.newContext();
    const page = await ctx.newPage();
    const cdp = await ralentir(page, RALENTI);
    await cdp.send('Performance.enable');
    await cdp.send('Network.enable');
    const t = { page, cdp, octets: 0, nom: `Téléphone ${i + 1}` };
    cdp.on('Network.loadingFinished', (e) => (t.octets += e.encodedDataLength));
    await page.goto(`${urlHote}/banc-telephone/index.html`);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    await page.evaluate(([j, c]) => window.korvalTelephone.entrer(j, c), [r.token, r.compte]);
    await page.waitForFunction(() => window.korvalTelephone.nombre('patients_dossiers') > 0, null, {
      timeout: 600_000,
      polling: 500,
    });
    telephones.push(t);
  }
  const activite = setInterval(() => {
    for (const t of telephones) void t.page.evaluate(() => window.korvalTelephone.activite()).catch(() => {});
  }, 60_000);

  const phase = async (libelle, avecChangements) => {
    const latences = [];
    const arrets = [];
    if (avecChangements)
      telephones.forEach((t, i) => {
        const tour = async () => {
          const t0 = performance.now();
          const id = await t.page.evaluate((p) => window.korvalTelephone.changer('patients_dossiers', p), `banc-${i}`);
          await principal.waitForFunction((x) => window.korvalBanc.contient('patients_dossiers', x), id, {
            timeout: 120_000,
            polling: 100,
          });
          latences.push(performance.now() - t0);
        };
        // Spread over the period so that the phones do not all write at once.
        const debut = setTimeout(
          () => {
            void tour();
            arrets.push(setInterval(() => void tour(), PERIODE_CHANGEMENT_MS));
          },
          (PERIODE_CHANGEMENT_MS * i) / TELEPHONES,
        );
        arrets.push(debut);
      });
    const o0 = telephones.map((t) => t.octets);
    const m0 = await Promise.all(telephones.map((t) => filPrincipal(t.cdp)));
    const [h0, p0, t0] = [tempsCpuHote(), await metrique(cdpPrincipal, 'TaskDuration'), performance.now()];
    await attendre(MINUTES * 60_000);
    const [h1, p1, t1] = [tempsCpuHote(), await metrique(cdpPrincipal, 'TaskDuration'), performance.now()];
    const m1 = await Promise.all(telephones.map((t) => filPrincipal(t.cdp)));
    for (const a of arrets) clearInterval(a);
    const minutes = (t1 - t0) / 60_000;
    const rafraichissements = ((t1 - t0) / 4000) | 0;
    const parMinute = telephones.map((t, i) => (t.octets - o0[i]) / minutes);
    const taches = telephones.map((_, i) => ((m1[i].taches - m0[i].taches) * 1000) / rafraichissements);
    const cpu = telephones.map((_, i) => ((m1[i].cpu - m0[i].cpu) * 1000) / rafraichissements);
    const s = (t1 - t0) / 1000;
    console.log(`\n— ${libelle} (${s.toFixed(0)} s)`);
    console.log(
      `octets reçus par téléphone et par minute : médiane ${ko(mediane(parMinute))}, max ${ko(Math.max(...parMinute))}` +
        (avecChangements ? '' : ` (objectif ≤ 5 Ko ; avant : ${ko((taille * 15) / 1)} = l'instantané toutes les 4 s)`),
    );
    console.log(
      `fil principal du téléphone (${RALENTI}x), tout compris, par période de 4 s : tâches ${ms(mediane(taches))}, ` +
        `CPU du fil ${ms(mediane(cpu))} (médianes)`,
    );
    console.log(
      `CPU : hôte ${((100 * (h1 - h0)) / s).toFixed(1)} % d'un cœur, poste principal (fil de la page) ` +
        `${((100 * (p1 - p0)) / s).toFixed(1)} %`,
    );
    if (avecChangements && latences.length)
      console.log(
        `téléphone → poste principal (fiche dans sa base), ${latences.length} changements : ` +
          `médiane ${ms(mediane(latences))}, pire ${ms(Math.max(...latences))}`,
      );
  };

  await attendre(5000);
  await phase('repos', false);
  await phase('changements de chaque téléphone', true);
  clearInterval(activite);
  await attendre(5000);

  // Single refreshes, timers paused: nothing changed, one change, and the whole snapshot.
  for (const t of telephones) await t.page.evaluate(() => window.korvalTelephone.pause(true));
  const [premier, ...autres] = telephones;
  const cpuRafraichir = [];
  const tempsRafraichir = async (t, fonction) => {
    const a = await filPrincipal(t.cdp);
    await t.page.evaluate((f) => window.korvalTelephone[f](), fonction);
    const b = await filPrincipal(t.cdp);
    cpuRafraichir.push((b.cpu - a.cpu) * 1000);
    return (b.taches - a.taches) * 1000;
  };
  const rien = [],
    un = [],
    entier = [],
    octetsUn = [];
  const cpuRien = [],
    cpuUn = [],
    cpuEntier = [];
  for (let k = 0; k < 5; k++) {
    for (const t of autres) await tempsRafraichir(t, 'rafraichir'); // up to date
    for (const t of autres) {
      rien.push(await tempsRafraichir(t, 'rafraichir'));
      cpuRien.push(cpuRafraichir.at(-1));
    }
    const id = await premier.page.evaluate(() => window.korvalTelephone.changer('patients_dossiers', 'unique'));
    // Until the principal has published it back, the host's tables already hold it.
    for (const t of autres) {
      const o = t.octets;
      un.push(await tempsRafraichir(t, 'rafraichir'));
      cpuUn.push(cpuRafraichir.at(-1));
      octetsUn.push(t.octets - o);
      if (!(await t.page.evaluate((x) => window.korvalTelephone.contient('patients_dossiers', x), id)))
        console.log(`(le changement ${id} n'est pas arrivé sur ${t.nom})`);
    }
    entier.push(await tempsRafraichir(autres[k % autres.length], 'rafraichirEntier'));
    cpuEntier.push(cpuRafraichir.at(-1));
  }
  console.log('\n— rafraîchissements seuls (minuteries en pause)');
  const cpuMed = (l) => ` (CPU du fil ${ms(mediane(l))})`;
  console.log(
    `sans changement : médiane ${ms(mediane(rien))} de tâches du fil principal à ${RALENTI}x${cpuMed(cpuRien)} (objectif < 5 ms)`,
  );
  console.log(
    `un changement : médiane ${ms(mediane(un))}${cpuMed(cpuUn)} (objectif < 50 ms), ${ko(mediane(octetsUn))} reçus par ` +
      `téléphone (objectif ≤ 10 Ko ; avant : ${ko(taille)}, l'instantané entier)`,
  );
  console.log(`avant (instantané entier, comme écrit d'abord) : médiane ${ms(mediane(entier))}${cpuMed(cpuEntier)}`);

  const hachage = await premier.page.evaluate(() => window.korvalTelephone.hacher(600000));
  console.log(
    `connexion : deux PBKDF2 de 600 000 tours sans WebCrypto (WebAssembly) à ${RALENTI}x : ` +
      `${(hachage / 1000).toFixed(1)} s (objectif < 4 s ; npm run bench:connexion compare les trois chemins)`,
  );
} finally {
  await navigateur.close();
  principalServi.fermer();
  hote.stdin.end(`${JSON.stringify({ commande: 'quitter' })}\n`);
  await new Promise((ok) => hote.once('exit', ok));
  rmSync(dossier, { recursive: true, force: true });
}
