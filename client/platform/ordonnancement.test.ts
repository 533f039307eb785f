import { describe, expect, it } from 'vitest';
import { enEtapesApresAffichage, enTranchesApresAffichage } from './ordonnancement';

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

describe('travail en tranches après affichage', () => {
  /** Work of `n` units; each unit also queues a microtask, which runs only once the task that
   *  ran the unit hands the event loop back. */
  function travail(n: number) {
    const journal: string[] = [];
    let faites = 0;
    const unite = () => {
      const i = faites++;
      journal.push(`unité ${i}`);
      void Promise.resolve().then(() => journal.push(`après ${i}`));
      return faites < n;
    };
    return { journal, unite, faites: () => faites };
  }

  it('fait chaque unité une fois, plusieurs par tâche quand elles sont courtes, puis la fin', async () => {
    const t = travail(50);
    let fins = 0;
    enTranchesApresAffichage(t.unite, () => fins++);
    expect(t.faites()).toBe(0);
    await attendreQue(() => fins > 0);
    expect(t.faites()).toBe(50);
    expect(fins).toBe(1);
    // Short units share a task: the first ones ran before any of their microtasks.
    expect(t.journal.slice(0, 2)).toEqual(['unité 0', 'unité 1']);
  });

  it('rend la main entre les tranches : une tranche sans temps fait une unité par tâche', async () => {
    const t = travail(3);
    let fin = false;
    enTranchesApresAffichage(t.unite, () => (fin = true), 0);
    await attendreQue(() => fin);
    expect(t.journal).toEqual(['unité 0', 'après 0', 'unité 1', 'après 1', 'unité 2', 'après 2']);
  });

  it.each([
    ['avant la première tranche', 0],
    ['au milieu du travail', 3],
  ])('annulé %s : plus aucune unité ni la fin', async (_nom, avant) => {
    const faits: number[] = [];
    let annuler = () => {};
    annuler = enTranchesApresAffichage(
      () => {
        faits.push(faits.length);
        if (faits.length === avant) annuler();
        return true;
      },
      () => faits.push(-1),
      0,
    );
    if (avant === 0) annuler();
    const temoin: string[] = [];
    enEtapesApresAffichage([], () => temoin.push('fin'));
    await attendreQue(() => temoin.length > 0);
    await new Promise((ok) => setTimeout(ok, 5));
    expect(faits).toEqual(Array.from({ length: avant }, (_, i) => i));
  });
});
