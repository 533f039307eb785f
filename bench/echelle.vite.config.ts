// Builds the soak benchmark's phone page into bench/echelle-dist/banc-telephone, a folder the
// LAN host tool serves beside its embedded table (KORVAL_HOTE_DIST).
import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  root: fileURLToPath(new URL('./echelle-harnais', import.meta.url)),
  base: '/banc-telephone/',
  build: {
    outDir: fileURLToPath(new URL('./echelle-dist/banc-telephone', import.meta.url)),
    emptyOutDir: true,
    target: 'es2020',
    chunkSizeWarningLimit: 4000,
  },
  logLevel: 'error',
});
