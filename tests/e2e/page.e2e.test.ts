import { describe, expect, it } from 'vitest';
import { environnementNavigateur } from './outils/environnement';

const env = environnementNavigateur();

describe('page construite', () => {
  it('porte le titre de l’application', async () => {
    const page = await env.navigateur.newPage();
    await page.goto(env.serveur.url);
    expect(await page.title()).toBe('KORVAL Santelia Pro — Application hors ligne KORVAL');
  });
});
