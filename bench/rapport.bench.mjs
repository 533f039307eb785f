// Benchmark of the monthly report in headless Chromium: a 20 000-record clinic in the real
// store, the report of one month read and computed in slices as the screen does it — time,
// longest main-thread task (Long Tasks API) and longest gap of a 4 ms probe timer — then the
// same computation in one block for comparison, and the report's PDF (writer cold). Also on
// a CPU slowed four times, as a modest phone. Prints figures; asserts nothing.
// `npm run bench:rapport`.
import { build } from 'vite';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { f, lancerChromium, ralentir, servirDossier } from './commun.mjs';

const racine = mkdtempSync(join(tmpdir(), 'korval-bench-rapport-'));
await build({
  configFile: false,
  root: resolve('bench/rapport'),
  base: './',
  logLevel: 'error',
  build: { outDir: racine, emptyOutDir: true, target: 'es2020', chunkSizeWarningLimit: 4000, assetsInlineLimit: 0 },
});
const { url, fermer } = await servirDossier(racine);
const navigateur = await lancerChromium();
const total = Number(process.env.KORVAL_BENCH_FICHES ?? 20000);

try {
  for (const facteur of [1, 4]) {
    const page = await navigateur.newPage();
    await page.goto(url);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    if (facteur > 1) await ralentir(page, facteur);
    const r = await page.evaluate((n) => window.korvalRapport.executer(n), total);
    console.log(
      `Rapport mensuel, ${r.ecrites} fiches${facteur > 1 ? `, processeur ralenti ×${facteur}` : ''} : ` +
        `lecture (base locale) ${f(r.lecture)}, sa plus longue tâche ${r.lecturePireTache ? f(r.lecturePireTache) : '< 50 ms'} ; calcul par tranches ${f(r.calcul)} (${r.etapes} étapes de progression, ` +
        `${r.consultations} consultations dans le mois) — plus longue tâche du calcul ${r.pireTache ? f(r.pireTache) : '< 50 ms (aucune tâche longue)'}, ` +
        `plus long écart de la sonde 4 ms pendant le calcul ${f(r.pireEcart)} ; calcul d'un bloc ${f(r.bloc)} ; PDF du rapport (rédacteur à froid) ${f(r.pdf)}${r.pdfOk ? '' : ' ÉCHEC'}`,
    );
    await page.close();
  }
} finally {
  await navigateur.close();
  fermer();
}
