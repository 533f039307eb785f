// Benchmark of the store's save (enregistrerFiche) against PouchDB's put, same records, same
// headless Chromium, at 1× and 4× CPU throttling, and with 2 000 deletion markers stored
// against none. Rounds alternate between the contenders; each figure is the median of the
// rounds. Prints figures and ratios; asserts nothing. `npm run bench:depot`
// Options: --n 1000 (saves per round), --tours 3, --profil (writes a CPU profile of one
// round of store saves at 4× to test-results/profil-depot.cpuprofile).
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { demarrerBanc, mediane, ralentir } from './commun.mjs';

const option = (nom, defaut) => {
  const i = process.argv.indexOf(`--${nom}`);
  return i > 0 ? Number(process.argv[i + 1]) : defaut;
};
const N = option('n', 1000);
const TOURS = option('tours', 3);

const banc = await demarrerBanc();
const parSeconde = (ms) => (N * 1000) / ms;
try {
  const lignes = [];
  for (const facteur of [1, 4]) {
    const page = await banc.navigateur.newPage();
    page.on('pageerror', (e) => console.error(e));
    await page.goto(`${banc.url}depot.html`);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    const cdp = await ralentir(page, facteur);
    const mesures = { sans: [], avec: [], pouch: [] };
    for (let t = 0; t < TOURS; t++) {
      mesures.sans.push(await page.evaluate((n) => window.korvalDepot.magasin(n, 0), N));
      mesures.pouch.push(await page.evaluate((n) => window.korvalDepot.pouch(n), N));
      mesures.avec.push(await page.evaluate((n) => window.korvalDepot.magasin(n, 2000), N));
    }
    if (facteur === 4 && process.argv.includes('--profil')) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
      await page.evaluate((n) => window.korvalDepot.magasin(n, 2000), N);
      const { profile } = await cdp.send('Profiler.stop');
      mkdirSync(resolve('test-results'), { recursive: true });
      writeFileSync(resolve('test-results/profil-depot.cpuprofile'), JSON.stringify(profile));
    }
    await page.close();
    const sans = parSeconde(mediane(mesures.sans));
    const avec = parSeconde(mediane(mesures.avec));
    const pouch = parSeconde(mediane(mesures.pouch));
    lignes.push(
      `CPU ${facteur}× : enregistrerFiche ${sans.toFixed(0)}/s, PouchDB put ${pouch.toFixed(0)}/s → ` +
        `rapport ${(sans / pouch).toFixed(2)} (objectif ≥ 1,0) ; avec 2 000 marqueurs ${avec.toFixed(0)}/s → ` +
        `rapport ${(avec / sans).toFixed(2)} (objectif ≥ 0,9)`,
    );
    console.log(lignes.at(-1));
  }
  console.log(`(${N} enregistrements par tour, médiane de ${TOURS} tours alternés)`);
} finally {
  await banc.fermer();
}
