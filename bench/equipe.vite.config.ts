// Builds the LAN-cycle benchmark page into bench/equipe-dist.
import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('./equipe-harnais', import.meta.url)),
  base: './',
  build: {
    outDir: fileURLToPath(new URL('./equipe-dist', import.meta.url)),
    emptyOutDir: true,
    target: 'es2020',
    chunkSizeWarningLimit: 4000,
  },
  logLevel: 'error',
});
