import { defineConfig } from 'vitest/config';

// Browser scenarios: one Chromium for the run, a fresh context per scenario, files one after the
// other (2-core CI machine).
export default defineConfig({
  test: {
    root: '.',
    include: ['tests/e2e/**/*.e2e.test.ts'],
    environment: 'node',
    testTimeout: 120000,
    hookTimeout: 120000,
    fileParallelism: false,
    globalSetup: ['tests/e2e/outils/miseEnPlace.ts'],
  },
});
