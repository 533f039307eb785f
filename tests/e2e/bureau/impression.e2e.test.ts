// Printing in the real desktop window (private Xvfb): "Imprimer" on a record's sheet opens the
// system's print dialog as a window of the program, over the main window. The page's message
// waits for the dialog's answer (unit-tested in client/documents); here the dialog must exist.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { afterAll, describe, expect, it } from 'vitest';
import { SCENES_TERRAIN, scriptScene } from '../polish/scenes';
import { join } from 'node:path';
import { DOSSIER_CAPTURES } from '../outils/navigateur';
import {
  arreterEcran,
  captureEcran,
  executerDansLaFenetre,
  fenetreNommee,
  nouvelleMaison,
  preparerEcran,
  PROGRAMME,
  programmeDisponible,
  proprietesX,
} from './programmeBureau';

afterAll(() => arreterEcran());

describe.skipIf(!programmeDisponible)('impression dans la fenêtre de bureau', () => {
  it('« Imprimer » ouvre la fenêtre d’impression du système', async () => {
    const scene = SCENES_TERRAIN.find((s) => s.nom === 't25-3-impression')!;
    // The print dialog holds the window's loop: the click must come once the script's answer
    // is out. The page clicks when a signal appears that the test sets after reading that
    // answer — a removable drive showing under the roots the program lists.
    const maison = nouvelleMaison();
    const medias = join(maison.home, 'medias');
    mkdirSync(medias);
    const script = scriptScene({
      ...scene,
      etapes: scene.etapes
        .replace(
          "bouton('Imprimer').click();",
          `void (async () => {
             const natif = window.__KORVAL_NATIF__;
             while (JSON.parse(await natif.invoquer('lister_supports_amovibles', {})).length === 0)
               await new Promise((ok) => setTimeout(ok, 50));
             bouton('Imprimer').click();
           })();`,
        )
        .replace(/await attendre\(\(\) => document\.querySelector\('\.korval-message'\), 60000\);/, ''),
    });
    const { resultat, fermer } = await executerDansLaFenetre(maison, script, true, PROGRAMME, {
      KORVAL_RACINES_AMOVIBLES: medias,
    });
    try {
      expect(resultat).toBe('ok');
      expect(fenetreNommee('Imprimer') ?? fenetreNommee('Print')).toBeUndefined();
      mkdirSync(join(medias, 'SIGNAL'));
      await expect
        .poll(() => fenetreNommee('Imprimer') ?? fenetreNommee('Print'), { timeout: 60000, interval: 500 })
        .toBeDefined();
      // Over the program's window, not a loose window a window manager may put behind it.
      const dialogue = (fenetreNommee('Imprimer') ?? fenetreNommee('Print'))!;
      const parent = /WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/.exec(proprietesX(dialogue.id))?.[1];
      expect(Number(parent)).toBe(Number(fenetreNommee('KORVAL Santelia Pro')!.id));
    } finally {
      // With KORVAL_CAPTURES=avant|apres, the screen as it is (the before/after captures).
      if (process.env.KORVAL_CAPTURES)
        captureEcran(join(DOSSIER_CAPTURES, `t25-3-impression-bureau-${process.env.KORVAL_CAPTURES}.png`));
      // The dialog holds the program's loop: its X client is ended with the window.
      const dialogue = fenetreNommee('Imprimer') ?? fenetreNommee('Print');
      if (dialogue)
        execFileSync('xkill', ['-id', dialogue.id], { env: { ...process.env, DISPLAY: await preparerEcran() } });
      await fermer();
    }
  }, 180000);
});
