// What a scenario file works with: the run's shared Chromium (started once by miseEnPlace.ts)
// and the server of the built application. Every context a scenario opens is closed after it,
// so a failure leaves no page, dialog or database behind for the next scenario.
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import { chromium, type Browser } from 'playwright-core';

export interface EnvironnementNavigateur {
  navigateur: Browser;
  serveur: { url: string };
}

/** Registers the connection and clean-up hooks; the members are set once the first hook has run. */
export function environnementNavigateur(): EnvironnementNavigateur {
  const env = {} as EnvironnementNavigateur;
  beforeAll(async () => {
    env.serveur = { url: inject('urlApplication') };
    env.navigateur = await chromium.connect(inject('adresseNavigateur'));
  });
  afterEach(async () => {
    await Promise.all(env.navigateur.contexts().map((c) => c.close()));
  });
  afterAll(async () => {
    // A connected browser only disconnects: the shared Chromium stays for the other files.
    await env.navigateur?.close();
  });
  return env;
}
