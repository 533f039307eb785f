// Builds the harness pages into bench/dist: the module screen (benchmark and layout checks)
// the store's saves against PouchDB, and a phone's sign-in hashing.
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('./harnais', import.meta.url)),
  base: './',
  plugins: [preact()],
  build: {
    outDir: fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2020',
    chunkSizeWarningLimit: 4000,
    // Readable names in the profiles the benchmarks take.
    minify: false,
    rollupOptions: {
      input: {
        index: fileURLToPath(new URL('./harnais/index.html', import.meta.url)),
        depot: fileURLToPath(new URL('./harnais/depot.html', import.meta.url)),
        connexion: fileURLToPath(new URL('./harnais/connexion.html', import.meta.url)),
      },
    },
  },
  logLevel: 'error',
});
