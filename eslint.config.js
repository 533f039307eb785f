// The lint states the client's layering, so that a wrong arrow fails `npm run check` instead
// of a review: model ← store ← (documents, sync, team, training) ← ui, and only
// client/platform touches the browser's storage, cryptography, channels and the native bridge.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// What each layer may import, besides itself. The arrows between the middle layers are the
// ones the code already needs (a team invitation is a document, a backup carries documents).
const COUCHES = {
  model: [],
  platform: ['model'],
  store: ['model', 'platform'],
  documents: ['store', 'model', 'platform'],
  sync: ['store', 'model', 'platform', 'documents'],
  team: ['store', 'model', 'platform', 'documents', 'sync'],
  training: ['store', 'model', 'platform', 'documents'],
  ui: ['training', 'team', 'documents', 'sync', 'store', 'model', 'platform'],
};
const TOUTES = Object.keys(COUCHES);

// Layer folders are unique names under client/, so a relative import string that reaches
// one of them ("../store/x", "../../ui") names its layer.
const versCouche = (noms) => `^(\\.{1,2}/)+(client/)?(${noms.join('|')})(/|$)`;

const FICHIERS_DE_TEST = ['**/*.test.ts', '**/*.test.tsx', 'client/testing/**', 'client/**/testing/**'];

const MESSAGE_BASE = 'La base locale appartient à client/store : passez par ses fonctions.';
const MESSAGE_PLATEFORME = 'Seul client/platform touche aux API du navigateur : passez par son adaptateur.';
const GLOBALES_PLATEFORME = [
  'localStorage',
  'sessionStorage',
  'indexedDB',
  'IDBKeyRange',
  'BroadcastChannel',
  'crypto',
  'fetch',
  'XMLHttpRequest',
  'WebSocket',
].map((name) => ({ name, message: MESSAGE_PLATEFORME }));
const PROPRIETES_PLATEFORME = ['window', 'globalThis', 'self'].flatMap((object) =>
  GLOBALES_PLATEFORME.map(({ name: property }) => ({
    object,
    property,
    message: MESSAGE_PLATEFORME,
  })),
);
// The platform layer owns every other browser API, but the database is the store's.
const GLOBALES_BASE = ['indexedDB', 'IDBKeyRange'].map((name) => ({ name, message: MESSAGE_BASE }));
const PROPRIETES_BASE = ['window', 'globalThis', 'self'].flatMap((object) =>
  GLOBALES_BASE.map(({ name: property }) => ({ object, property, message: MESSAGE_BASE })),
);
const SYNTAXE_PONT = {
  selector: "MemberExpression[property.name='__KORVAL_NATIF__']",
  message: 'Le pont natif ne se touche que dans client/platform/pontNatif.ts.',
};

function reglesDeCouche(couche) {
  const interdites = TOUTES.filter((c) => c !== couche && !COUCHES[couche].includes(c));
  const message = COUCHES[couche].length
    ? `La couche ${couche} ne dépend que de : ${COUCHES[couche].join(', ')}.`
    : `La couche ${couche} ne dépend d'aucune autre couche.`;
  const motifs = [];
  if (interdites.length)
    motifs.push({
      regex: versCouche(interdites),
      message,
    });
  if (couche !== 'documents')
    motifs.push({ regex: '^pdfmake(/|$)', message: 'Seul client/documents importe pdfmake.' });
  // The store owns the local database and its schema: everyone else calls its functions,
  // never opens the database, never runs requests on its tables.
  if (couche !== 'store')
    motifs.push(
      { regex: '^idb(/|$)', message: MESSAGE_BASE },
      { regex: '^(\\.{1,2}/)+(client/)?store/(base|transaction)$', message: MESSAGE_BASE },
      { regex: '^(\\.{1,2}/)+(client/)?store(/index)?$', importNames: ['ouvrirBase'], message: MESSAGE_BASE },
    );
  const syntaxe = interdites.length
    ? [
        {
          selector: `ImportExpression[source.value=/${versCouche(interdites).replaceAll('/', '\\/')}/]`,
          message,
        },
      ]
    : [];
  return {
    files: [`client/${couche}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': ['error', { patterns: motifs }],
      'no-restricted-syntax': ['error', ...syntaxe, ...(couche === 'platform' ? [] : [SYNTAXE_PONT])],
      ...(couche === 'platform'
        ? {
            'no-restricted-globals': ['error', ...GLOBALES_BASE],
            'no-restricted-properties': ['error', ...PROPRIETES_BASE],
          }
        : {
            'no-restricted-globals': ['error', ...GLOBALES_PLATEFORME],
            'no-restricted-properties': ['error', ...PROPRIETES_PLATEFORME],
          }),
    },
  };
}

export default tseslint.config(
  {
    ignores: [
      '**/dist/',
      'bench/equipe-dist/',
      'bench/echelle-dist/',
      'build/',
      'build-*/',
      'node_modules/',
      'test-results/',
      'assets/public/',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // Type-aware checks for what loses data quietly: a promise nobody awaits or catches.
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-misused-promises': ['error', { checksVoidReturn: { attributes: false } }],
      '@typescript-eslint/await-thenable': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    files: ['client/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
    },
  },
  {
    files: ['tests/**', 'bench/**', 'scripts/**', '*.config.{js,ts}', '**/vite.config.ts', '**/vitest.config.ts'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  ...TOUTES.map(reglesDeCouche),
  // Tests set up fake storage and bridges, and may reach across layers to build fixtures.
  {
    files: FICHIERS_DE_TEST,
    rules: {
      'no-restricted-globals': 'off',
      'no-restricted-properties': 'off',
      'no-restricted-syntax': 'off',
    },
  },
);
