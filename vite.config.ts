// The page lives in assets/ (it is what the desktop shell embeds and the LAN host serves);
// the code it loads lives in client/. The build lands in dist/, which both native programs read.
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

const racine = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: 'assets',
  publicDir: 'public',
  base: './',
  plugins: [preact()],
  server: { fs: { allow: [racine] } },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2020',
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4000,
  },
});
