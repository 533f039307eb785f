// Benchmark of the module screen in headless Chromium: time to open a module and time from a
// keystroke in the search (or a click on a column header) to the painted list, for 2 000 and
// 20 000 records, and for 20 000 at 4× CPU throttling. Prints figures; asserts nothing. `npm run bench` (add --captures to also
// save screenshots of the harness in test-results/captures).
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { demarrerBanc, f, mediane, ralentir } from './commun.mjs';

const banc = await demarrerBanc();
const { url, navigateur } = banc;

try {
  for (const [moduleId, n, facteur] of [
    ['module4', 2000, 1],
    ['module4', 20000, 1],
    ['module1', 20000, 1],
    ['module4', 20000, 4],
  ]) {
    const contexte = await navigateur.newContext({ viewport: { width: 1366, height: 900 } });
    const page = await contexte.newPage();
    await ralentir(page, facteur);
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
    await ralentir(page2, facteur);
    await page2.goto(`${url}?module=${moduleId}&n=0&auto=0`);
    await page2.waitForSelector('body[data-pret="1"]', { timeout: 120000 });
    const lectureFroide = await page2.evaluate(() => window.korvalBanc.lire());
    const apresTableau = await page2.evaluate(() => window.korvalBanc.ouvrir());
    await contexte.close();
    console.log(
      `${moduleId} ${String(n).padStart(6)} fiches, CPU ${facteur}× : ouverture ${f(ouvertures[0])} (suivantes, médiane ${f(mediane(ouvertures.slice(1)))}), ` +
        `dont lecture de la table ${f(mediane(lectures))}, frappe (1 s après l'ouverture) médiane ${f(mediane(frappes))} / max ${f(Math.max(...frappes))}, ` +
        `tri médian ${f(mediane(tris))} / max ${f(Math.max(...tris))}, lignes dans le document : ${lignes}` +
        (facteur === 4 ? ` — frappe ÷ objectif de 50 ms : ${(mediane(frappes) / 50).toFixed(2)} (objectif ≤ 1)` : ''),
    );
    console.log(
      `${' '.repeat(moduleId.length + 24)}après le tableau de bord : lecture des comptes ${f(lectureFroide)}, ouverture du module ${f(apresTableau)}`,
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
  await banc.fermer();
}
