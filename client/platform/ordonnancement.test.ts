import { describe, expect, it } from 'vitest';
import { enEtapesApresAffichage } from './ordonnancement';

/** Steps that log their number, and a promise of the end. */
function journaliser(n: number) {
  const faits: string[] = [];
  const etapes: (() => void)[] = Array.from({ length: n }, (_, i) => () => void faits.push(`étape ${i}`));
  return { faits, etapes };
}

const attendreQue = async (condition: () => boolean) => {
  while (!condition()) await new Promise((ok) => setTimeout(ok, 1));
};

describe('étapes après affichage', () => {
  it('lance chaque étape une fois, dans l’ordre, puis la fin', async () => {
    const { faits, etapes } = journaliser(3);
    enEtapesApresAffichage(etapes, () => faits.push('fin'));
    // Nothing runs in the task that asked: the page paints first.
    expect(faits).toEqual([]);
    await attendreQue(() => faits.includes('fin'));
    expect(faits).toEqual(['étape 0', 'étape 1', 'étape 2', 'fin']);
  });

  it.each([
    ['avant la première étape', 0],
    ['après la première étape', 1],
  ])('annulé %s : les étapes suivantes et la fin ne viennent pas', async (_nom, avant) => {
    const { faits, etapes } = journaliser(3);
    let annuler = () => {};
    const temoin: string[] = [];
    // Cancelling from inside a step is what a new render does while the steps run.
    if (avant > 0) etapes[avant - 1] = ((etape) => () => (etape(), annuler()))(etapes[avant - 1]!);
    annuler = enEtapesApresAffichage(etapes, () => faits.push('fin'));
    if (avant === 0) annuler();
    // A later chain, started after, shows the first one had its chance to run.
    enEtapesApresAffichage([], () => temoin.push('fin'));
    await attendreQue(() => temoin.length > 0);
    await new Promise((ok) => setTimeout(ok, 5));
    expect(faits).toEqual(etapes.slice(0, avant).map((_, i) => `étape ${i}`));
  });
});
