// A phone's sign-in over the clinic's Wi-Fi (plain http: no WebCrypto) costs two PBKDF2 runs of
// 600 000 iterations. Times them on the JavaScript and WebAssembly paths, with WebCrypto for
// reference, at 1× and 4× CPU throttling, and checks the three give the same hashes. Prints
// figures; asserts nothing. `npm run bench:connexion` (--tours 3).
import { loadavg } from 'node:os';
import { demarrerBanc, mediane, ralentir } from './commun.mjs';

const i = process.argv.indexOf('--tours');
const TOURS = i > 0 ? Number(process.argv[i + 1]) : 3;
const BUT_MS = 4000;

const banc = await demarrerBanc();
try {
  console.log(`Charge de la machine au départ : ${loadavg()[0].toFixed(2)} (${TOURS} tours, médiane [min–max])`);
  for (const facteur of [1, 4]) {
    const page = await banc.navigateur.newPage();
    page.on('pageerror', (e) => console.error(e));
    await page.goto(`${banc.url}connexion.html`);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    await ralentir(page, facteur);
    const empreintes = new Set();
    for (const chemin of ['javascript', 'webassembly', 'webcrypto']) {
      const ms = [];
      for (let t = 0; t < TOURS; t++) {
        const r = await page.evaluate(([c, n]) => window.korvalConnexion.connexion(c, n), [chemin, 600000]);
        ms.push(r.ms);
        empreintes.add(r.empreintes);
      }
      const but =
        facteur === 4 && chemin === 'webassembly'
          ? ` (but < ${BUT_MS / 1000} s : ${mediane(ms) < BUT_MS ? 'atteint' : 'non atteint'})`
          : '';
      const s = (x) => (x / 1000).toFixed(2);
      console.log(
        `${facteur}× ${chemin.padEnd(11)} connexion ${s(mediane(ms))} s [${s(Math.min(...ms))}–${s(Math.max(...ms))}]${but}`,
      );
    }
    console.log(`${facteur}× empreintes identiques sur les trois chemins : ${empreintes.size === 1 ? 'oui' : 'NON'}`);
    await page.close();
  }
  console.log(`Charge de la machine à la fin : ${loadavg()[0].toFixed(2)}`);
} finally {
  await banc.fermer();
}
