// Builds the backup and package harness page (benchmark only) into the folder given in
// KORVAL_BANC_SORTIE.
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: './',
  plugins: [preact()],
  build: {
    outDir: process.env.KORVAL_BANC_SORTIE,
    emptyOutDir: true,
    target: 'es2020',
    chunkSizeWarningLimit: 4000,
  },
  logLevel: 'error',
});
