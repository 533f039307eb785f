// Benchmark of the store's save (enregistrerFiche) against PouchDB's put, same records, same
// headless Chromium, at 1× and 4× CPU throttling, and with 2 000 deletion markers stored
// against none. Within a round the contenders take turns, 50 saves at a time; each round's
// ratio is printed against its goal, then their median and spread, with the machine's load, and
// at 1× beside it the page's main-thread CPU time per save, which a busy machine moves much less
// than the elapsed time (not at 4×: it would count what the throttling itself burns, which
// depends on the load), and at both the CPU time the browser's own processes spent per save
// (IndexedDB's work, not throttled, read from /proc). Asserts nothing. `npm run bench:depot`
// Options: --n 1000 (saves per round), --tours 3, --profil (writes a CPU profile of one
// round of store saves at 4× to test-results/profil-depot.cpuprofile), --avant DIR (another
// checkout of the project, e.g. `git archive` of the previous commit: its store is timed in
// the same rounds, against the same PouchDB figure; this harness page is copied into it).
import { copyFileSync, existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { loadavg } from 'node:os';
import { demarrerBanc, mediane, servirDossier, ralentir } from './commun.mjs';
import { cpuNavigateurMs } from './cpuNavigateur.mjs';

const option = (nom, defaut) => {
  const i = process.argv.indexOf(`--${nom}`);
  return i > 0 ? process.argv[i + 1] : defaut;
};
const N = Number(option('n', 1000));
const TOURS = Number(option('tours', 3));
const AVANT = option('avant', null);
// Saves per slice: the contenders take turns slice by slice within a round.
const TRANCHE = 50;

/** The 1, 5 and 15 minute load averages: figures taken on a busy machine read differently. */
const chargeMachine = () =>
  loadavg()
    .map((c) => c.toFixed(1))
    .join(' / ');
const ecart = (l) => `${Math.min(...l).toFixed(2)}–${Math.max(...l).toFixed(2)}`;

const chargeDebut = chargeMachine();
const banc = await demarrerBanc();
let serveurAvant = null;
if (AVANT) {
  const dossier = resolve(AVANT);
  if (!existsSync(join(dossier, 'node_modules'))) symlinkSync(resolve('node_modules'), join(dossier, 'node_modules'));
  copyFileSync(resolve('bench/harnais/depot.ts'), join(dossier, 'bench/harnais/depot.ts'));
  await build({ configFile: join(dossier, 'bench/vite.config.ts'), logLevel: 'error' });
  serveurAvant = await servirDossier(join(dossier, 'bench/dist'));
}
const parSeconde = (ms) => (N * 1000) / ms;

async function ouvrir(url, facteur) {
  const page = await banc.navigateur.newPage();
  page.on('pageerror', (e) => console.error(e));
  await page.goto(`${url}depot.html`);
  await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
  const cdp = await ralentir(page, facteur);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  // One untimed slice of each: the first round would otherwise pay for compiling the code.
  await page.evaluate(async (n) => {
    await window.korvalDepot.preparerMagasin(n, 0);
    await window.korvalDepot.magasin(0, n);
    await window.korvalDepot.preparerPouch(n);
    await window.korvalDepot.pouch(0, n);
  }, TRANCHE);
  return { page, cdp };
}

/** CPU time of the page's main thread so far, in ms. */
const tempsFil = async (cdp) =>
  1000 * ((await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime')?.value ?? NaN);

const chiffres = (l) => `médiane ${mediane(l).toFixed(2)}, écart ${ecart(l)}`;
const atteint = (l, seuil) => (l.every((r) => r >= seuil) ? 'atteint à chaque tour' : 'NON atteint');

try {
  for (const facteur of [1, 4]) {
    const apres = await ouvrir(banc.url, facteur);
    const avant = serveurAvant ? await ouvrir(serveurAvant.url, facteur) : null;
    const m = { sans: [], avec: [], pouch: [], avant: [] };
    const cpu = { sans: [], pouch: [], avant: [] };
    const cpuNav = { sans: [], pouch: [], avant: [] };
    for (let t = 0; t < TOURS; t++) {
      const temps = { sans: 0, pouch: 0, avant: 0 };
      const fil = { sans: 0, pouch: 0, avant: 0 };
      const nav = { sans: 0, pouch: 0, avant: 0 };
      const contendants = [
        ['sans', apres, 'magasin'],
        ['pouch', apres, 'pouch'],
        ...(avant ? [['avant', avant, 'magasin']] : []),
      ];
      await apres.page.evaluate((n) => window.korvalDepot.preparerMagasin(n, 0), N);
      await apres.page.evaluate((n) => window.korvalDepot.preparerPouch(n), N);
      await avant?.page.evaluate((n) => window.korvalDepot.preparerMagasin(n, 0), N);
      for (let debut = 0; debut < N; debut += TRANCHE)
        for (const [cle, { page, cdp }, nom] of contendants) {
          const fil0 = await tempsFil(cdp);
          const nav0 = cpuNavigateurMs();
          temps[cle] += await page.evaluate(
            ([f, d, n]) => window.korvalDepot[f](d, n),
            [nom, debut, Math.min(N, debut + TRANCHE)],
          );
          nav[cle] += cpuNavigateurMs() - nav0;
          fil[cle] += (await tempsFil(cdp)) - fil0;
        }
      for (const cle of Object.keys(cpu)) {
        cpu[cle].push(fil[cle] / N);
        cpuNav[cle].push(nav[cle] / N);
      }
      m.sans.push(parSeconde(temps.sans));
      m.pouch.push(parSeconde(temps.pouch));
      if (avant) m.avant.push(parSeconde(temps.avant));
      await apres.page.evaluate((n) => window.korvalDepot.preparerMagasin(n, 2000), N);
      m.avec.push(parSeconde(await apres.page.evaluate((n) => window.korvalDepot.magasin(0, n), N)));
    }
    if (facteur === 4 && process.argv.includes('--profil')) {
      await apres.cdp.send('Profiler.enable');
      await apres.cdp.send('Profiler.start');
      await apres.page.evaluate((n) => window.korvalDepot.preparerMagasin(n, 2000), N);
      await apres.page.evaluate((n) => window.korvalDepot.magasin(0, n), N);
      const { profile } = await apres.cdp.send('Profiler.stop');
      mkdirSync(resolve('test-results'), { recursive: true });
      writeFileSync(resolve('test-results/profil-depot.cpuprofile'), JSON.stringify(profile));
    }
    await apres.page.close();
    await avant?.page.close();
    const rapports = m.sans.map((s, i) => s / m.pouch[i]);
    const marqueurs = m.avec.map((a, i) => a / m.sans[i]);
    const parTour = (l) => l.map((r) => r.toFixed(2)).join(' ');
    console.log(
      `CPU ${facteur}× : enregistrerFiche ${mediane(m.sans).toFixed(0)}/s, PouchDB put ${mediane(m.pouch).toFixed(0)}/s (médianes)`,
    );
    console.log(
      `  enregistrerFiche ÷ PouchDB put, par tour : ${parTour(rapports)} → ${chiffres(rapports)} ; ` +
        `objectif ≥ 1,0 à chaque tour : ${atteint(rapports, 1)}`,
    );
    if (avant) {
      const rapportsAvant = m.avant.map((s, i) => s / m.pouch[i]);
      console.log(
        `  avant (${AVANT}) ${mediane(m.avant).toFixed(0)}/s ÷ PouchDB put, par tour : ${parTour(rapportsAvant)} → ` +
          `${chiffres(rapportsAvant)} ; objectif ≥ 1,0 à chaque tour : ${atteint(rapportsAvant, 1)}`,
      );
    }
    const msCpu = (l) => `${mediane(l).toFixed(2)} ms`;
    const rapportsCpu = cpu.pouch.map((p, i) => p / cpu.sans[i]);
    if (facteur === 1)
      console.log(
        `  temps CPU du fil principal par enregistrement (médianes) : enregistrerFiche ${msCpu(cpu.sans)}, ` +
          `PouchDB put ${msCpu(cpu.pouch)}${avant ? `, avant ${msCpu(cpu.avant)}` : ''} ; ` +
          `PouchDB ÷ enregistrerFiche, par tour : ${parTour(rapportsCpu)} → ${chiffres(rapportsCpu)}`,
      );
    const rapportsNav = cpuNav.pouch.map((p, i) => p / cpuNav.sans[i]);
    if (Number.isFinite(mediane(cpuNav.sans)))
      console.log(
        `  temps CPU du navigateur hors page (IndexedDB) par enregistrement (médianes) : enregistrerFiche ` +
          `${msCpu(cpuNav.sans)}, PouchDB put ${msCpu(cpuNav.pouch)}${avant ? `, avant ${msCpu(cpuNav.avant)}` : ''} ; ` +
          `PouchDB ÷ enregistrerFiche, par tour : ${parTour(rapportsNav)} → ${chiffres(rapportsNav)}`,
      );
    console.log(
      `  avec 2 000 marqueurs ÷ sans, par tour : ${parTour(marqueurs)} → ${chiffres(marqueurs)} ; ` +
        `objectif ≥ 0,9 à chaque tour : ${atteint(marqueurs, 0.9)}`,
    );
  }
  console.log(
    `(${N} enregistrements par tour, ${TOURS} tours ; charge de la machine ${chargeDebut} → ${chargeMachine()})`,
  );
} finally {
  await banc.fermer();
  serveurAvant?.fermer();
}
