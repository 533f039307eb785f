import { defineConfig } from 'vitest/config';

// The capture script of the polished screens, with the browser scenarios' shared Chromium and
// server; kept out of the suite (it writes pictures, it checks nothing).
export default defineConfig({
  test: {
    root: '.',
    include: ['tests/e2e/polish/captures.ts'],
    environment: 'node',
    testTimeout: 300000,
    hookTimeout: 120000,
    fileParallelism: false,
    globalSetup: ['tests/e2e/outils/miseEnPlace.ts'],
  },
});
