import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

export default defineConfig({
  plugins: [preact()],
  test: {
    include: ['client/**/*.test.ts', 'client/**/*.test.tsx'],
    environment: 'node',
    setupFiles: ['client/testing/setup.ts'],
    testTimeout: 60000,
  },
});
