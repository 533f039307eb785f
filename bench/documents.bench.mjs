// Benchmark of the documents in headless Chromium: PDF of a 1 000-record list (landscape) and
// of a record sheet, first document (writer and fonts cold) and second (warm); a 5 000-row
// CSV import into the real store; and the size of the application's initial JavaScript, now
// and before the documents arrived (the PDF writer must not be in it). Prints figures;
// asserts nothing. `npm run bench:documents`.
import { build } from 'vite';
import preact from '@preact/preset-vite';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { lancerChromium, servirDossier } from './commun.mjs';

const f = (ms) => `${ms.toFixed(0)} ms`;
const ko = (octets) => `${(octets / 1024).toFixed(1)} Ko`;

/** Entry script and its preloaded chunks, as index.html loads them before anything is asked. */
function jsInitial(dist) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const fichiers = [
    ...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="\.?\/?([^"]+\.js)"/g),
  ].map((m) => m[1]);
  let brut = 0;
  let gz = 0;
  let redacteur = false;
  for (const nom of new Set(fichiers)) {
    const contenu = readFileSync(join(dist, nom));
    brut += contenu.length;
    gz += gzipSync(contenu).length;
    if (contenu.includes('PDFKit')) redacteur = true;
  }
  const tousJs = readdirSync(join(dist, 'assets')).filter((n) => n.endsWith('.js'));
  const chunkRedacteur = tousJs.find((n) => readFileSync(join(dist, 'assets', n), 'utf8').includes('PDFKit'));
  return {
    fichiers: fichiers.length,
    brut,
    gz,
    redacteur,
    chunkRedacteur: chunkRedacteur ? readFileSync(join(dist, 'assets', chunkRedacteur)).length : 0,
  };
}

async function construireApplication(racine, sortie) {
  await build({
    configFile: join(racine, 'vite.config.ts'),
    root: join(racine, 'assets'),
    logLevel: 'error',
    build: { outDir: sortie, emptyOutDir: true },
  });
}

const decrire = (nom, t) =>
  console.log(
    `${nom} : JavaScript initial ${ko(t.brut)} (${ko(t.gz)} gzip, ${t.fichiers} fichier(s)), rédacteur PDF dedans : ${t.redacteur ? 'oui' : 'non'}` +
      (t.chunkRedacteur ? `, rédacteur chargé à la demande ${ko(t.chunkRedacteur)}` : ''),
  );

// --- Initial JavaScript, now and before.
const maintenant = mkdtempSync(join(tmpdir(), 'korval-bench-app-'));
await construireApplication(resolve('.'), maintenant);
decrire('Application actuelle', jsInitial(maintenant));
// The last main commit before the documents reached the module screen.
const base = process.env.KORVAL_BASE_AVANT ?? '24c823f';
try {
  const avant = mkdtempSync(join(tmpdir(), 'korval-bench-avant-'));
  execFileSync('sh', ['-c', `git archive ${base} | tar -x -C ${avant}`]);
  if (!existsSync(join(avant, 'node_modules'))) symlinkSync(resolve('node_modules'), join(avant, 'node_modules'));
  const sortieAvant = mkdtempSync(join(tmpdir(), 'korval-bench-avant-dist-'));
  await construireApplication(avant, sortieAvant);
  decrire(`Avant les documents (${base})`, jsInitial(sortieAvant));
} catch (e) {
  console.log(`Avant les documents : construction impossible (${e.message})`);
}

// --- PDF and import in the browser, over the documents page of the browser scenarios.
const racine = mkdtempSync(join(tmpdir(), 'korval-bench-docs-'));
await build({
  configFile: false,
  root: resolve('tests/e2e/documents/pages'),
  base: './',
  logLevel: 'error',
  plugins: [preact()],
  build: { outDir: racine, emptyOutDir: true, target: 'es2020', chunkSizeWarningLimit: 4000, assetsInlineLimit: 0 },
});
const { url, fermer: arreterServeur } = await servirDossier(racine);
const navigateur = await lancerChromium();

try {
  for (const [nom, n, orientation, type] of [
    ['Liste de 1 000 fiches (paysage)', 1000, 'landscape', 'liste'],
    ['Fiche d’un enregistrement (portrait)', 1, 'portrait', 'fiche'],
  ]) {
    const page = await navigateur.newPage();
    await page.goto(`${url}?module=module5&n=1`);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    const froid = await page.evaluate(([a, b, c]) => window.korvalDocs.pdf(a, b, c), [n, orientation, type]);
    const chauds = [];
    for (let i = 0; i < 3; i++)
      chauds.push((await page.evaluate(([a, b, c]) => window.korvalDocs.pdf(a, b, c), [n, orientation, type])).ms);
    chauds.sort((a, b) => a - b);
    console.log(
      `${nom} : premier document (rédacteur et polices à froid) ${f(froid.ms)}, suivants (à chaud) médiane ${f(chauds[1])} — PDF ${ko(froid.taille * 0.75)}`,
    );
    await page.close();
  }
  const page = await navigateur.newPage();
  await page.goto(`${url}?module=module1&n=1`);
  await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
  const t0 = Date.now();
  const r = await page.evaluate(() => window.korvalDocs.importer(5000));
  const duree = Date.now() - t0;
  console.log(
    `Import CSV de 5 000 lignes : ${f(duree)} (${(duree / 5000).toFixed(1)} ms par ligne), ${r.images} images peintes pendant l'import, ${r.affiches.length} états de la progression affichés — ${r.message}`,
  );
  await page.close();
} finally {
  await navigateur.close();
  arreterServeur();
}
