// Before/after captures of the polished screens. Not a test of the suite: run it by hand with
//   KORVAL_CAPTURES=avant npx vitest run --config tests/e2e/polish/captures.config.ts
// (then "apres" once the change is built). Each scene is taken in the real desktop window at its
// default 1200 × 800 (under the private Xvfb of programmeBureau.ts, when the program is built),
// in Chromium at 1200 × 800, and in Chromium at 375 × 812. Files land in test-results/captures/.
import { afterAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { DOSSIER_CAPTURES } from '../outils/navigateur';
import { environnementNavigateur } from '../outils/environnement';
import { nouvellePage, TELEPHONE } from '../outils/application';
import {
  arreterEcran,
  captureEcran,
  executerDansLaFenetre,
  fenetreNommee,
  nouvelleMaison,
  programmeDisponible,
} from '../bureau/programmeBureau';
import { SCENES, SCENES_TERRAIN, scriptScene } from './scenes';

const PHASE = process.env.KORVAL_CAPTURES === 'avant' ? 'avant' : 'apres';
// KORVAL_SCENES=t25 (or t25-1,t25-6-tri) keeps the scenes whose name starts with one of them.
const FILTRES = (process.env.KORVAL_SCENES ?? '').split(',');
const CHOISIES = [...SCENES, ...SCENES_TERRAIN].filter((s) => FILTRES.some((f) => s.nom.startsWith(f)));
const env = environnementNavigateur();
const BUREAU = { width: 1200, height: 800 };

afterAll(() => arreterEcran());

describe(`captures (${PHASE})`, () => {
  mkdirSync(DOSSIER_CAPTURES, { recursive: true });

  it.each(CHOISIES)('$nom dans Chromium', async (scene) => {
    for (const [appareil, taille] of [
      ['chromium1200', BUREAU],
      ['telephone', TELEPHONE],
    ] as const) {
      const page = await nouvellePage(env.navigateur, env.serveur.url, taille);
      expect(await page.evaluate(`(async () => { ${scriptScene(scene)} })()`)).toBe('ok');
      await page.screenshot({ path: join(DOSSIER_CAPTURES, `${scene.nom}-${appareil}-${PHASE}.png`) });
      await page.context().close();
    }
  });

  it.skipIf(!programmeDisponible).each(CHOISIES)('$nom dans la fenêtre de bureau', async (scene) => {
    const { resultat, fermer } = await executerDansLaFenetre(nouvelleMaison(), scriptScene(scene), true);
    try {
      expect(resultat).toBe('ok');
      const f = fenetreNommee('KORVAL Santelia Pro');
      expect(f).toBeDefined();
      const ecran = join(DOSSIER_CAPTURES, `.ecran-${scene.nom}.png`);
      captureEcran(ecran);
      execFileSync('convert', [
        ecran,
        '-crop',
        `${f!.largeur}x${f!.hauteur}+${f!.x}+${f!.y}`,
        '+repage',
        join(DOSSIER_CAPTURES, `${scene.nom}-bureau-${PHASE}.png`),
      ]);
      rmSync(ecran);
    } finally {
      await fermer();
    }
  });
});
