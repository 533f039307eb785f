// Benchmark of backups and synchronisation packages in headless Chromium, through the real
// backup window and package buttons: export and restore of 20 000 records (time, file size),
// import of a 20 000-record package into a store holding 20 000 (time), an automatic sealed
// backup of 20 000 records (time, file size, checked). For each: whether the
// progress line appeared, and the page's longest uninterrupted task (what the user feels as a
// freeze). Prints figures; asserts nothing. `node bench/sauvegarde.bench.mjs`
import { build } from 'vite';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { lancerChromium, servirDossier } from './commun.mjs';

const N = Number(process.env.KORVAL_BANC_N ?? 20000);
const PHRASE = 'phrase du banc 2026';
const travail = mkdtempSync(join(tmpdir(), 'korval-banc-sauvegarde-'));
const racine = join(travail, 'page');
process.env.KORVAL_BANC_SORTIE = racine;
await build({ configFile: resolve('bench/sauvegarde/vite.config.ts'), logLevel: 'error' });

const { url, fermer: arreterServeur } = await servirDossier(racine);

const navigateur = await lancerChromium();

const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const mo = (octets) => `${(octets / 1024 / 1024).toFixed(1)} Mo`;

try {
  const contexte = await navigateur.newContext({ viewport: { width: 1100, height: 800 }, acceptDownloads: true });
  const page = await contexte.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-pret="1"]');
  await page.evaluate((n) => window.bancSauvegarde.remplir(n), N);

  const suivi = async () =>
    page.evaluate(() => ({
      progression: document.body.dataset.progression === '1',
      tache: window.bancSauvegarde.tacheMax(),
      etapes: window.bancSauvegarde.etapes(),
    }));
  const ligne = (nom, ms, extra, v) =>
    console.log(
      `${nom} : ${s(ms)}${extra ? `, ${extra}` : ''} ; ligne de progression ${v.progression ? 'affichée' : 'non affichée'}` +
        ` ; plus longue tâche sans rendre la main ${v.tache.toFixed(0)} ms` +
        (process.argv.includes('--etapes') ? `\n    étapes vues : ${v.etapes.join(' · ')}` : ''),
    );

  // Export
  await page.evaluate(() => window.bancSauvegarde.reinitialiser());
  await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
  await page.getByLabel('Phrase secrète *').fill(PHRASE);
  let t0 = Date.now();
  const [telechargement] = await Promise.all([
    page.waitForEvent('download', { timeout: 600000 }),
    page.getByRole('button', { name: 'Chiffrer et enregistrer' }).click(),
  ]);
  await page.waitForSelector('body[data-message]', { timeout: 600000 });
  const dureeExport = Date.now() - t0;
  const fichier = join(travail, telechargement.suggestedFilename());
  await telechargement.saveAs(fichier);
  ligne(`Export d'une sauvegarde de ${N} fiches`, dureeExport, `fichier ${mo(statSync(fichier).size)}`, await suivi());

  // Restore of that file onto the same store
  await page.evaluate(() => window.bancSauvegarde.reinitialiser());
  t0 = Date.now();
  await page.locator('#choix-restauration').setInputFiles(fichier);
  await page.getByLabel('Phrase secrète *').fill(PHRASE);
  const lecture = Date.now() - t0;
  t0 = Date.now();
  await page.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  // the window shows what the file holds, then replaces on the second confirmation
  await page.getByRole('button', { name: 'Remplacer mes données' }).click({ timeout: 600000 });
  await page.waitForSelector('body[data-message]', { timeout: 600000 });
  const dureeRestauration = Date.now() - t0;
  const messageRestauration = await page.evaluate(() => document.body.dataset.message);
  ligne(
    `Restauration de ${N} fiches`,
    dureeRestauration,
    `après ${s(lecture)} de lecture du fichier (« ${messageRestauration} »)`,
    await suivi(),
  );

  // Automatic sealed backup of the same N records (written, read back and checked)
  const auto = await page.evaluate((p) => window.bancSauvegarde.sauvegardeAuto(p), PHRASE);
  console.log(
    `Sauvegarde automatique scellée de ${N} fiches : ${s(auto.duree)}, fichier ${mo(auto.taille)}, ` +
      `${auto.ok ? 'vérifiée' : `non vérifiée (${auto.message})`} ; plus longue tâche sans rendre la main ${auto.tache.toFixed(0)} ms`,
  );

  // Package of N records into a store of N
  const paquet = join(travail, 'paquet.json');
  writeFileSync(paquet, await page.evaluate((n) => window.bancSauvegarde.paquet(n), N));
  await page.evaluate(() => window.bancSauvegarde.reinitialiser());
  t0 = Date.now();
  await page.locator('input[type=file][accept="application/json"]').setInputFiles(paquet);
  await page.waitForSelector('body[data-message]', { timeout: 600000 });
  const dureeImport = Date.now() - t0;
  const messageImport = await page.evaluate(() => document.body.dataset.message);
  const total = await page.evaluate(() => window.bancSauvegarde.compter());
  ligne(
    `Import d'un paquet de ${N} fiches (${mo(statSync(paquet).size)}) dans une base de ${N}`,
    dureeImport,
    `« ${messageImport} », ${total} fiches ensuite`,
    await suivi(),
  );
  await contexte.close();
} finally {
  await navigateur.close();
  arreterServeur();
  rmSync(travail, { recursive: true, force: true });
}
