// Debian's Chromium driven by playwright-core (the shared one is started by miseEnPlace.ts). The flags keep it off the network (this machine
// has none) and make it start as root in a fresh profile.
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const ARGS_CHROMIUM = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-dev-shm-usage',
];

/** A persistent profile, for scenarios that must find their IndexedDB again after a restart. */
export async function lancerChromiumPersistant(
  dossier?: string,
): Promise<{ contexte: BrowserContext; dossier: string }> {
  const profil = dossier ?? mkdtempSync(join(tmpdir(), 'korval-profil-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: process.env.KORVAL_CHROMIUM ?? '/usr/bin/chromium',
    args: ARGS_CHROMIUM,
  });
  return { contexte, dossier: profil };
}

/** Where scenarios keep their screenshots: CI keeps test-results/ as artifacts. */
export const DOSSIER_CAPTURES = join(process.cwd(), 'test-results', 'captures');

export async function capturer(page: Page, nom: string): Promise<string> {
  const chemin = join(DOSSIER_CAPTURES, `${nom}.png`);
  await page.screenshot({ path: chemin, fullPage: false });
  return chemin;
}
