// What the browser benchmarks share: the harness pages built into bench/dist, served on
// loopback, and one headless Chromium. CPU throttling goes through the DevTools protocol.
import { build } from 'vite';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const racine = resolve('bench/dist');
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'application/javascript',
  '.css': 'text/css',
  '.ttf': 'font/ttf',
  '.svg': 'image/svg+xml',
};

/** Serves a built folder on 127.0.0.1 (unknown paths get its index.html); fermer() stops it. */
export async function servirDossier(dossier) {
  const serveur = createServer(async (req, res) => {
    let fichier = join(dossier, decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
    if (!fichier.startsWith(dossier) || !(await stat(fichier).catch(() => null))?.isFile())
      fichier = join(dossier, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
    res.end(await readFile(fichier));
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${serveur.address().port}/`, fermer: () => serveur.close() };
}

/** Headless Chromium as every browser benchmark starts it (KORVAL_CHROMIUM picks another binary). */
export function lancerChromium() {
  return chromium.launch({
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
}

/** Builds the harness, serves it on 127.0.0.1 and starts Chromium; fermer() undoes all three. */
export async function demarrerBanc() {
  await build({ configFile: resolve('bench/vite.config.ts'), logLevel: 'error' });
  const { url, fermer: arreterServeur } = await servirDossier(racine);
  const navigateur = await lancerChromium();
  return {
    url,
    navigateur,
    async fermer() {
      await navigateur.close();
      arreterServeur();
    },
  };
}

/** Slows the page's CPU by `facteur` (1 = no throttling), as DevTools does. */
export async function ralentir(page, facteur) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: facteur });
  return cdp;
}

export const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
export const f = (ms) => `${ms.toFixed(1)} ms`;
