// Global set-up of the browser scenarios: one Chromium and one server of the built application
// for the whole run. Scenario files connect to them (environnement.ts); each scenario works in
// contexts of its own.
import type { TestProject } from 'vitest/node';
import { chromium } from 'playwright-core';
import { ARGS_CHROMIUM } from './navigateur';
import { demarrerServeurStatique } from './serveurStatique';

declare module 'vitest' {
  export interface ProvidedContext {
    /** WebSocket address of the shared Chromium. */
    adresseNavigateur: string;
    /** Loopback address of the built application. */
    urlApplication: string;
  }
}

export default async function miseEnPlace(projet: TestProject): Promise<() => Promise<void>> {
  const serveur = await demarrerServeurStatique();
  const navigateur = await chromium.launchServer({
    executablePath: process.env.KORVAL_CHROMIUM ?? '/usr/bin/chromium',
    args: ARGS_CHROMIUM,
    // Loopback only: the scenarios of this machine are its only clients.
    host: '127.0.0.1',
  });
  projet.provide('adresseNavigateur', navigateur.wsEndpoint());
  projet.provide('urlApplication', serveur.url);
  return async () => {
    await navigateur.close();
    await serveur.fermer();
  };
}
