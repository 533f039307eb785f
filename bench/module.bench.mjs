// Benchmark of the module screen in headless Chromium: time to open a module and time from a
// keystroke in the search (or a click on a column header) to the painted list, for 2 000 and
// 20 000 records, and for 20 000 at 4× CPU throttling, where the goals apply. Several passes
// (--tours N, 3 by default): each figure is the median of the passes with their spread, against
// its goal, with the machine's load. Prints figures; asserts nothing. `npm run bench`; options:
//   --tours N        passes per case
//   --objectifs      only the case the goals are for (pharmacy, 20 000 records, CPU 4×)
//   --contre REF     also builds the screen of git revision REF and runs it in the same passes,
//                    turn about with this tree, so that before and after share the same load
//   --captures       also saves screenshots of the harness in test-results/captures
//   --profil         in the first pass of the 20 000-record case at 4×, takes CPU profiles of
//                    this tree's first open, open after the dashboard, typing and sorting into
//                    test-results/profil-module-*.cpuprofile and prints their top self times
import { build } from 'vite';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { demarrerBanc, mediane, ralentir, servirDossier } from './commun.mjs';
import { charge, ligne, resume, texteCharge } from './objectifs.mjs';

const option = (nom) => {
  const i = process.argv.indexOf(nom);
  return i < 0 ? undefined : process.argv[i + 1];
};
const tours = Math.max(1, Number(option('--tours') ?? 3));
const reference = option('--contre');
const CAS = [
  ['module4', 2000, 1],
  ['module4', 20000, 1],
  ['module1', 20000, 1],
  ['module4', 20000, 4],
].filter(([, n, facteur]) => !process.argv.includes('--objectifs') || (n === 20000 && facteur === 4));
const OBJECTIFS = { frappe: 50, frappeMax: 100, tri: 200, ouverture: 1000 };
const profiler = process.argv.includes('--profil');

/** The harness of another revision, built from its own sources beside this tree's packages. */
async function construireReference(ref) {
  const dossier = mkdtempSync(join(tmpdir(), 'korval-banc-'));
  const archive = execFileSync('git', ['archive', '--format=tar', ref, 'client', 'bench', 'tsconfig.json'], {
    maxBuffer: 1 << 28,
  });
  execFileSync('tar', ['-x', '-C', dossier], { input: archive });
  symlinkSync(resolve('node_modules'), join(dossier, 'node_modules'));
  await build({ configFile: join(dossier, 'bench/vite.config.ts'), logLevel: 'error' });
  return { dossier, ...(await servirDossier(join(dossier, 'bench/dist'))) };
}

/** One pass of one case: a fresh profile, the table filled, then opening, typing and sorting. */
async function mesurer(navigateur, url, moduleId, n, facteur, profil = false) {
  const contexte = await navigateur.newContext({ viewport: { width: 1366, height: 900 } });
  const page = await contexte.newPage();
  await page.goto(`${url}?module=${moduleId}&n=${n}&auto=0`);
  await page.waitForSelector('body[data-pret="1"]', { timeout: 300000 });
  // Filling the table is set-up, not measured: the slowdown starts once it is done.
  const cdp = await ralentir(page, facteur);
  const profile = profil ? profileur(cdp) : async (_nom, f) => f();
  const ouvertures = [await profile('ouverture', () => page.evaluate(() => window.korvalBanc.ouvrir()))];
  for (let i = 1; i < 4; i++) ouvertures.push(await page.evaluate(() => window.korvalBanc.ouvrir()));
  const lectures = [];
  for (let i = 0; i < 3; i++) lectures.push(await page.evaluate(() => window.korvalBanc.lire()));
  // A person types a second or so after the list appears; the search texts are prepared in
  // that idle time. (Typing within the first few hundred ms at 20 000 records pays for them.)
  await page.waitForTimeout(1000);
  const frappes = [];
  await profile('frappe', async () => {
    for (const texte of ['p', 'pa', 'par', 'para', 'parac', 'parace', 'parac', 'para', 'par', 'pa', 'p', '']) {
      frappes.push(await page.evaluate((t) => window.korvalBanc.taper(t), texte));
    }
  });
  const tris = [];
  await profile('tri', async () => {
    for (const colonne of [1, 1, 3, 3, 0]) tris.push(await page.evaluate((c) => window.korvalBanc.trier(c), colonne));
  });
  const lignes = await page.evaluate(() => window.korvalBanc.lignes());
  // What this page leaves for the next start (a revision without it leaves nothing).
  const conserve = await page.evaluate(() => window.korvalBanc.conserver?.() ?? false);
  await page.close();

  // The application reads every table for the dashboard's counts before any module opens;
  // a module opened from there finds the store's copy already warm.
  const page2 = await contexte.newPage();
  await page2.goto(`${url}?module=${moduleId}&n=0&auto=0`);
  await page2.waitForSelector('body[data-pret="1"]', { timeout: 300000 });
  const cdp2 = await ralentir(page2, facteur);
  const profile2 = profil ? profileur(cdp2) : async (_nom, f) => f();
  const lectureFroide = await profile2('lecture-froide', () => page2.evaluate(() => window.korvalBanc.lire()));
  const apresTableau = await profile2('apres-tableau', () => page2.evaluate(() => window.korvalBanc.ouvrir()));
  await page2.close();

  // A restart: a new page on the same filled database, the module opened at once, without
  // the dashboard, the first screenful kept by the pages before.
  const page3 = await contexte.newPage();
  await page3.goto(`${url}?module=${moduleId}&n=0&auto=0`);
  await page3.waitForSelector('body[data-pret="1"]', { timeout: 300000 });
  const cdp3 = await ralentir(page3, facteur);
  const profile3 = profil ? profileur(cdp3) : async (_nom, f) => f();
  const apresRedemarrage = await profile3('apres-redemarrage', () => page3.evaluate(() => window.korvalBanc.ouvrir()));
  await contexte.close();
  return {
    ouverture: ouvertures[0],
    suivantes: mediane(ouvertures.slice(1)),
    lecture: mediane(lectures),
    frappe: mediane(frappes),
    frappeMax: Math.max(...frappes),
    tri: mediane(tris),
    triMax: Math.max(...tris),
    lectureFroide,
    apresTableau,
    apresRedemarrage,
    conserve,
    lignes,
  };
}

/** Runs `f` under the page's CPU profiler; the profile goes to test-results/profil-module-NOM and
 *  the functions with the most self time are printed. */
function profileur(cdp) {
  return async (nom, f) => {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
    const resultat = await f();
    const { profile } = await cdp.send('Profiler.stop');
    mkdirSync(resolve('test-results'), { recursive: true });
    const fichier = resolve(`test-results/profil-module-${nom}.cpuprofile`);
    writeFileSync(fichier, JSON.stringify(profile));
    console.log(`\nprofil ${nom} → ${fichier}`);
    for (const l of tempsPropres(profile).slice(0, 12)) console.log(`  ${l}`);
    return resultat;
  };
}

/** Self time per function of a CPU profile, largest first, as printable lines. */
function tempsPropres(profile) {
  const parNoeud = new Map(profile.nodes.map((n) => [n.id, n]));
  const temps = new Map();
  const { samples = [], timeDeltas = [] } = profile;
  for (let i = 0; i < samples.length; i++) {
    const { callFrame: c } = parNoeud.get(samples[i]);
    const cle = `${c.functionName || '(anonyme)'} ${c.url.split('/').pop()}:${c.lineNumber + 1}`;
    temps.set(cle, (temps.get(cle) ?? 0) + (timeDeltas[i + 1] ?? 0) / 1000);
  }
  const total = [...temps.values()].reduce((a, b) => a + b, 0);
  return [...temps.entries()]
    .sort((a, b) => b[1] - a[1])
    .map(([cle, t]) => `${t.toFixed(1).padStart(8)} ms ${((100 * t) / total).toFixed(1).padStart(5)} %  ${cle}`);
}

function imprimer(titre, passes, objectifs) {
  const v = (cle) => passes.map((p) => p[cle]);
  const o = (cle) => (objectifs ? OBJECTIFS[cle] : undefined);
  console.log(titre);
  for (const l of [
    ligne('ouverture (lecture de la table comprise)', v('ouverture'), o('ouverture')),
    ligne('ouvertures suivantes, médiane', v('suivantes')),
    ligne('  dont lecture de la table en mémoire', v('lecture')),
    ligne('lecture froide des comptes (tableau de bord)', v('lectureFroide')),
    ligne('ouverture après le tableau de bord', v('apresTableau'), o('ouverture')),
    ligne('ouverture après un redémarrage (premier écran gardé)', v('apresRedemarrage'), o('ouverture')),
    ligne('frappe, médiane des 12 touches', v('frappe'), o('frappe')),
    ligne('frappe, la plus lente', v('frappeMax'), o('frappeMax')),
    ligne('tri, médiane des 5 clics', v('tri'), o('tri')),
    ligne('tri, le plus lent', v('triMax'), o('tri')),
  ])
    console.log(l);
  console.log(`  lignes dans le document : ${[...new Set(v('lignes'))].join(', ')}`);
  console.log(
    `  premier écran gardé pour le redémarrage : ${v('conserve')
      .map((c) => (c ? 'oui' : 'non'))
      .join(', ')}`,
  );
}

const banc = await demarrerBanc();
const { navigateur } = banc;
const versions = [{ nom: 'cet arbre', url: banc.url }];
let autre;
try {
  if (reference) {
    autre = await construireReference(reference);
    versions.push({ nom: `révision ${reference}`, url: autre.url });
  }
  for (const [moduleId, n, facteur] of CAS) {
    const resultats = new Map(versions.map((v) => [v.nom, []]));
    const charges = [];
    for (let tour = 0; tour < tours; tour++) {
      // Turn about, so that neither version always runs on the warmer or busier machine.
      const ordre = tour % 2 === 0 ? versions : [...versions].reverse();
      for (const version of ordre) {
        charges.push(charge());
        const profil = profiler && tour === 0 && version.url === banc.url && n === 20000 && facteur === 4;
        resultats.get(version.nom).push(await mesurer(navigateur, version.url, moduleId, n, facteur, profil));
      }
    }
    charges.push(charge());
    const { mediane: c, min, max } = resume(charges);
    console.log(
      `\n== ${moduleId}, ${n} fiches, CPU ${facteur}× — charge de la machine (1 min) ${texteCharge(c)} ` +
        `(${min.toFixed(2)} – ${max.toFixed(2)})`,
    );
    for (const version of versions)
      imprimer(`-- ${version.nom}`, resultats.get(version.nom), n === 20000 && facteur === 4 && moduleId === 'module4');
  }

  if (process.argv.includes('--captures')) {
    const dossier = resolve('test-results/captures');
    mkdirSync(dossier, { recursive: true });
    for (const [nom, viewport, tel, module] of [
      ['banc-large-pharmacie', { width: 1366, height: 900 }, '0', 'module4'],
      ['banc-telephone-pharmacie', { width: 375, height: 740 }, '1', 'module4'],
      ['banc-telephone-caisse', { width: 375, height: 740 }, '1', 'module5'],
    ]) {
      const page = await navigateur.newPage({ viewport });
      await page.goto(`${banc.url}?module=${module}&n=60&tel=${tel}`);
      await page.waitForSelector('.korval-liste tbody tr[data-id]');
      await page.screenshot({ path: join(dossier, `${nom}.png`) });
      await page.close();
    }
  }
} finally {
  await banc.fermer();
  if (autre) {
    autre.fermer();
    rmSync(autre.dossier, { recursive: true, force: true });
  }
}
