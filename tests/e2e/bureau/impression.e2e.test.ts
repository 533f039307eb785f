// Printing in the real desktop window (private Xvfb): "Imprimer" on a record's sheet opens the
// system's print dialog as a window of the program, over the main window. The page's message
// waits for the dialog's answer (unit-tested in client/documents); here the dialog must exist.
import { execFileSync } from 'node:child_process';
import { afterAll, describe, expect, it } from 'vitest';
import { SCENES_TERRAIN, scriptScene } from '../polish/scenes';
import {
  arreterEcran,
  executerDansLaFenetre,
  fenetreNommee,
  nouvelleMaison,
  preparerEcran,
  programmeDisponible,
} from './programmeBureau';

afterAll(() => arreterEcran());

describe.skipIf(!programmeDisponible)('impression dans la fenêtre de bureau', () => {
  it('« Imprimer » ouvre la fenêtre d’impression du système', async () => {
    const scene = SCENES_TERRAIN.find((s) => s.nom === 't25-3-impression')!;
    // The click comes once the script has answered: the print dialog holds the page.
    const script = scriptScene({
      ...scene,
      etapes: scene.etapes
        .replace("bouton('Imprimer').click();", "setTimeout(() => bouton('Imprimer').click(), 1500);")
        .replace(/await attendre\(\(\) => document\.querySelector\('\.korval-message'\), 60000\);/, ''),
    });
    const { resultat, fermer } = await executerDansLaFenetre(nouvelleMaison(), script, true);
    try {
      expect(resultat).toBe('ok');
      await expect
        .poll(() => fenetreNommee('Imprimer') ?? fenetreNommee('Print'), { timeout: 60000, interval: 500 })
        .toBeDefined();
    } finally {
      // The dialog holds the program's loop: its X client is ended with the window.
      const dialogue = fenetreNommee('Imprimer') ?? fenetreNommee('Print');
      if (dialogue)
        execFileSync('xkill', ['-id', dialogue.id], { env: { ...process.env, DISPLAY: await preparerEcran() } });
      await fermer();
    }
  }, 180000);
});
