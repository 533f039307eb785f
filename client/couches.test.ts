// The layering lives in eslint.config.js; these cases keep that configuration honest, so a
// rule that silently stopped matching (a pattern typo, a moved folder) fails here.
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';

const REGLES = new Set([
  'no-restricted-imports',
  'no-restricted-globals',
  'no-restricted-properties',
  'no-restricted-syntax',
]);

const eslint = new ESLint({
  // Only the layering rules: they need no type information, so snippets need no project.
  overrideConfig: { languageOptions: { parserOptions: { projectService: false } } },
  ruleFilter: ({ ruleId }) => REGLES.has(ruleId),
});

async function fautes(fichier: string, source: string): Promise<string[]> {
  const [resultat] = await eslint.lintText(source, { filePath: fichier });
  return (resultat?.messages ?? []).map((m) => m.ruleId ?? m.message);
}

describe('couches du client', () => {
  it.each([
    ['client/model/a.ts', "import { x } from '../store/fiches';", 'no-restricted-imports'],
    ['client/model/a.ts', "import { x } from '../platform/crypto';", 'no-restricted-imports'],
    ['client/store/a.ts', "import { x } from '../ui/Application';", 'no-restricted-imports'],
    ['client/store/a.ts', "export { x } from '../documents/enregistrerFichier';", 'no-restricted-imports'],
    ['client/store/a.ts', "export const m = () => import('../team/equipe');", 'no-restricted-syntax'],
    ['client/documents/a.ts', "import { x } from '../../client/sync/sauvegarde';", 'no-restricted-imports'],
    ['client/sync/a.ts', "import { x } from '../team/equipe';", 'no-restricted-imports'],
    ['client/training/a.ts', "import { x } from '../ui/module';", 'no-restricted-imports'],
    ['client/ui/a.ts', "import pdfMake from 'pdfmake/build/pdfmake';", 'no-restricted-imports'],
    ['client/ui/a.ts', "import { openDB } from 'idb';", 'no-restricted-imports'],
    ['client/platform/a.ts', "import { openDB } from 'idb';", 'no-restricted-imports'],
    ['client/platform/a.ts', "export const r = indexedDB.open('k');", 'no-restricted-globals'],
    ['client/platform/a.ts', "export const r = globalThis.indexedDB.open('k');", 'no-restricted-properties'],
    ['client/team/a.ts', "import { ouvrirBase } from '../store';", 'no-restricted-imports'],
    ['client/training/a.ts', "import { lireVue, ouvrirBase as o } from '../store/index';", 'no-restricted-imports'],
    ['client/team/a.ts', "import { ouvrirBase } from '../store/base';", 'no-restricted-imports'],
    ['client/ui/a.ts', "import { dansTransaction } from '../../store/transaction';", 'no-restricted-imports'],
    ['client/team/a.test.ts', "import { ouvrirBase } from '../store/base';", 'no-restricted-imports'],
    ['client/store/a.ts', "export const v = localStorage.getItem('k');", 'no-restricted-globals'],
    ['client/team/a.ts', "export const c = new BroadcastChannel('k');", 'no-restricted-globals'],
    ['client/ui/a.ts', 'export const r = crypto.getRandomValues(new Uint8Array(4));', 'no-restricted-globals'],
    ['client/ui/a.ts', "export const r = window.indexedDB.open('k');", 'no-restricted-properties'],
    ['client/ui/a.ts', 'export const p = window.__KORVAL_NATIF__;', 'no-restricted-syntax'],
    ['client/ui/a.ts', "export const p = window['__KORVAL_NATIF__'];", 'no-restricted-syntax'],
    ['client/team/a.ts', 'export const p = Reflect.get(globalThis, `__KORVAL_NATIF__`);', 'no-restricted-syntax'],
    ['client/store/a.ts', 'export const m = () => import(`../team/equipe`);', 'no-restricted-syntax'],
    ['client/ui/a.ts', "const n = 'equipe';\nexport const m = () => import(`../team/${n}`);", 'no-restricted-syntax'],
    ['client/ui/a.ts', "export const m = () => import('pdfmake/build/pdfmake');", 'no-restricted-syntax'],
    ['client/ui/a.ts', "export const m = () => import('idb');", 'no-restricted-syntax'],
    ['client/ui/a.ts', "import { sha256 } from '@noble/hashes/sha2';", 'no-restricted-imports'],
    ['client/store/a.ts', "export { gcm } from '@noble/ciphers/aes';", 'no-restricted-imports'],
    ['client/model/a.ts', "import { h } from 'preact';", 'no-restricted-imports'],
    ['client/store/a.ts', "import { useState } from 'preact/hooks';", 'no-restricted-imports'],
    ['client/store/a.ts', "import { signal } from '@preact/signals';", 'no-restricted-imports'],
    ['client/documents/a.ts', 'export const t = Date.now();', 'no-restricted-properties'],
    ['client/team/a.ts', 'export const a = setInterval(() => {}, 1000);', 'no-restricted-globals'],
    ['client/ui/a.ts', 'export const a = window.setInterval(() => {}, 1000);', 'no-restricted-properties'],
    ['client/ui/a.ts', 'clearInterval(0);', 'no-restricted-globals'],
    ['client/ui/a.ts', "history.pushState(null, '', '/');", 'no-restricted-globals'],
    ['client/ui/a.ts', 'window.history.back();', 'no-restricted-properties'],
    ['client/ui/a.ts', 'export const a = navigator.userAgent;', 'no-restricted-globals'],
    ['client/sync/a.ts', 'export const a = location.search;', 'no-restricted-globals'],
    ['client/ui/a.ts', 'export const a = globalThis.location.pathname;', 'no-restricted-properties'],
  ])('%s refuse « %s »', async (fichier, source, regle) => {
    expect(await fautes(fichier, source)).toContain(regle);
  });

  it.each([
    ['client/ui/a.ts', "import { x } from '../store/fiches';\nimport { y } from '../team/equipe';"],
    ['client/team/a.ts', "import { x } from '../sync/sauvegarde';\nimport { y } from '../documents/pdf';"],
    ['client/store/a.ts', "import type { IDBPDatabase } from 'idb';\nimport { z } from '../platform/crypto';"],
    ['client/store/a.ts', "import { ouvrirBase } from './base';\nimport { dansTransaction } from './transaction';"],
    ['client/team/a.ts', "import { dansTransaction, lireMeta } from '../store';"],
    ['client/team/a.test.ts', "import { ecrireBrut } from '../store/baseDeTest';"],
    ['client/documents/a.ts', "import pdfMake from 'pdfmake/build/pdfmake';"],
    ['client/platform/a.ts', "export const v = [localStorage, crypto, new BroadcastChannel('k')];"],
    ['client/ui/a.test.ts', "export const v = localStorage.getItem('k');"],
    [
      'client/platform/a.ts',
      "import { sha256 } from '@noble/hashes/sha2';\nexport const t = [Date.now(), location.search];",
    ],
    ['client/ui/a.tsx', "import { useState } from 'preact/hooks';\nexport const m = () => import('../team/equipe');"],
    ['client/documents/a.ts', "export const m = () => import('pdfmake/build/pdfmake');"],
  ])('%s accepte « %s »', async (fichier, source) => {
    expect(await fautes(fichier, source)).toEqual([]);
  });
});
