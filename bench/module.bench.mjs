// Benchmark of the module screen in headless Chromium: time to open a module and time from a
// keystroke in the search (or a click on a column header) to the painted list, for 2 000 and
// 20 000 records. Prints figures; asserts nothing. `npm run bench` (add --captures to also
// save screenshots of the harness in test-results/captures).
import { build } from 'vite';
import { createServer } from 'node:http';
import { mkdirSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const racine = resolve('bench/dist');
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'application/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
};

await build({ configFile: resolve('bench/vite.config.ts'), logLevel: 'error' });

const serveur = createServer(async (req, res) => {
  let fichier = join(racine, decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
  if (!fichier.startsWith(racine) || !(await stat(fichier).catch(() => null))?.isFile())
    fichier = join(racine, 'index.html');
  res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
  res.end(await readFile(fichier));
});
await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
const url = `http://127.0.0.1:${serveur.address().port}/`;

const navigateur = await chromium.launch({
  executablePath: process.env.KORVAL_CHROMIUM ?? '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-dev-shm-usage',
  ],
});

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const f = (ms) => `${ms.toFixed(1)} ms`;

try {
  for (const [moduleId, n] of [
    ['module4', 2000],
    ['module4', 20000],
    ['module1', 20000],
  ]) {
    const contexte = await navigateur.newContext({ viewport: { width: 1366, height: 900 } });
    const page = await contexte.newPage();
    await page.goto(`${url}?module=${moduleId}&n=${n}&auto=0`);
    await page.waitForSelector('body[data-pret="1"]', { timeout: 120000 });
    const ouvertures = [];
    for (let i = 0; i < 4; i++) ouvertures.push(await page.evaluate(() => window.korvalBanc.ouvrir()));
    const lectures = [];
    for (let i = 0; i < 3; i++) lectures.push(await page.evaluate(() => window.korvalBanc.lire()));
    // A person types a second or so after the list appears; the search texts are prepared in
    // that idle time. (Typing within the first few hundred ms at 20 000 records pays for them.)
    await page.waitForTimeout(1000);
    const frappes = [];
    for (const texte of ['p', 'pa', 'par', 'para', 'parac', 'parace', 'parac', 'para', 'par', 'pa', 'p', '']) {
      frappes.push(await page.evaluate((t) => window.korvalBanc.taper(t), texte));
    }
    const tris = [];
    for (const colonne of [1, 1, 3, 3, 0]) tris.push(await page.evaluate((c) => window.korvalBanc.trier(c), colonne));
    const lignes = await page.evaluate(() => window.korvalBanc.lignes());
    await page.close();

    // The application reads every table for the dashboard's counts before any module opens;
    // a module opened from there finds the store's copy already warm.
    const page2 = await contexte.newPage();
    await page2.goto(`${url}?module=${moduleId}&n=0&auto=0`);
    await page2.waitForSelector('body[data-pret="1"]', { timeout: 120000 });
    const lectureFroide = await page2.evaluate(() => window.korvalBanc.lire());
    const apresTableau = await page2.evaluate(() => window.korvalBanc.ouvrir());
    await contexte.close();
    console.log(
      `${moduleId} ${String(n).padStart(6)} fiches : ouverture ${f(ouvertures[0])} (suivantes, médiane ${f(mediane(ouvertures.slice(1)))}), ` +
        `dont lecture de la table ${f(mediane(lectures))}, frappe (1 s après l'ouverture) médiane ${f(mediane(frappes))} / max ${f(Math.max(...frappes))}, ` +
        `tri médian ${f(mediane(tris))} / max ${f(Math.max(...tris))}, lignes dans le document : ${lignes}`,
    );
    console.log(
      `${' '.repeat(moduleId.length + 15)}après le tableau de bord : lecture des comptes ${f(lectureFroide)}, ouverture du module ${f(apresTableau)}`,
    );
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
      await page.goto(`${url}?module=${module}&n=60&tel=${tel}`);
      await page.waitForSelector('.korval-liste tbody tr[data-id]');
      await page.screenshot({ path: join(dossier, `${nom}.png`) });
      await page.close();
    }
  }
} finally {
  await navigateur.close();
  serveur.close();
}
