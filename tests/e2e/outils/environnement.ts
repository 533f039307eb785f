// One Chromium and one server of the built application per scenario file, started before
// its first test and stopped after its last.
import { afterAll, beforeAll } from 'vitest';
import type { Browser } from 'playwright-core';
import { lancerChromium } from './navigateur';
import { demarrerServeurStatique, type ServeurStatique } from './serveurStatique';

export interface EnvironnementNavigateur {
  navigateur: Browser;
  serveur: ServeurStatique;
}

/** Registers the start and stop hooks; the members are set once the first hook has run. */
export function environnementNavigateur(): EnvironnementNavigateur {
  const env = {} as EnvironnementNavigateur;
  beforeAll(async () => {
    env.serveur = await demarrerServeurStatique();
    env.navigateur = await lancerChromium();
  });
  afterAll(async () => {
    await env.navigateur?.close();
    await env.serveur?.fermer();
  });
  return env;
}
