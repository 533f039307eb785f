import { defineConfig } from 'vitest/config';

// Browser scenarios, in two groups, one after the other:
// - "navigateur": the files that only drive Chromium (and the LAN host tool). Each works in
//   contexts of its own, on ephemeral loopback ports and private temporary folders, so they
//   share nothing but the run's Chromium; KORVAL_E2E_FICHIERS=2 runs two of them at a time.
//   One at a time by default: on a heavily loaded machine two at a time has let a page miss
//   its 30 s waits.
// - "bureau": the files that start the real desktop program (a window on the X display, the
//   whole system under WebKitWebDriver), always one at a time: windows are found by their
//   title on one display, and the load scenarios need the machine to themselves.
const SERIE = ['tests/e2e/bureau/**/*.e2e.test.ts', 'tests/e2e/systeme/**/*.e2e.test.ts'];
const FICHIERS_A_LA_FOIS = Number(process.env.KORVAL_E2E_FICHIERS ?? 1);

const commun = {
  root: '.',
  environment: 'node' as const,
  testTimeout: 120000,
  hookTimeout: 120000,
  globalSetup: ['tests/e2e/outils/miseEnPlace.ts'],
};

export default defineConfig({
  test: {
    projects: [
      {
        test: {
          ...commun,
          name: 'navigateur',
          include: ['tests/e2e/**/*.e2e.test.ts'],
          exclude: SERIE,
          maxWorkers: FICHIERS_A_LA_FOIS,
          fileParallelism: FICHIERS_A_LA_FOIS > 1,
          sequence: { groupOrder: 0 },
        },
      },
      {
        test: {
          ...commun,
          name: 'bureau',
          include: SERIE,
          fileParallelism: false,
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
