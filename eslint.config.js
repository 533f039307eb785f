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
// Storage, cryptography, channels and the network, and also the clock, the timers and the
// page's address and history: code that reads them directly cannot be driven by a test.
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
  'setInterval',
  'clearInterval',
  'history',
  'navigator',
  'location',
].map((name) => ({ name, message: MESSAGE_PLATEFORME }));
const proprietesDe = (globales) =>
  ['window', 'globalThis', 'self'].flatMap((object) =>
    globales.map(({ name: property, message }) => ({ object, property, message })),
  );
const PROPRIETES_PLATEFORME = [
  ...proprietesDe(GLOBALES_PLATEFORME),
  { object: 'Date', property: 'now', message: `${MESSAGE_PLATEFORME} (horloge : platform/horloge.ts)` },
];
// The platform layer owns every other browser API, but the database is the store's.
const GLOBALES_BASE = ['indexedDB', 'IDBKeyRange'].map((name) => ({ name, message: MESSAGE_BASE }));
const PROPRIETES_BASE = proprietesDe(GLOBALES_BASE);
// The bridge's name written anywhere (window.__KORVAL_NATIF__, window['__KORVAL_NATIF__'],
// Reflect.get(window, `__KORVAL_NATIF__`)) is an access to it.
const SYNTAXE_PONT = [
  "MemberExpression[property.name='__KORVAL_NATIF__']",
  "Literal[value='__KORVAL_NATIF__']",
  "TemplateElement[value.cooked='__KORVAL_NATIF__']",
].map((selector) => ({ selector, message: 'Le pont natif ne se touche que dans client/platform/pontNatif.ts.' }));
// A module computed at run time escapes every import rule above.
const SYNTAXE_IMPORT_CALCULE = {
  selector: "ImportExpression[source.type!='Literal']",
  message: 'Un import() dynamique nomme son module en toutes lettres, pour que les couches le vérifient.',
};
const enSelecteur = (regex) => `/${regex.replaceAll('/', '\\/')}/`;

function reglesDeCouche(couche) {
  const interdites = TOUTES.filter((c) => c !== couche && !COUCHES[couche].includes(c));
  const message = COUCHES[couche].length
    ? `La couche ${couche} ne dépend que de : ${COUCHES[couche].join(', ')}.`
    : `La couche ${couche} ne dépend d'aucune autre couche.`;
  const motifs = [];
  if (interdites.length) motifs.push({ regex: versCouche(interdites), message });
  if (couche !== 'documents')
    motifs.push({ regex: '^pdfmake(/|$)', message: 'Seul client/documents importe pdfmake.' });
  if (couche !== 'platform')
    motifs.push({ regex: '^@noble/', message: 'La cryptographie passe par client/platform/crypto.ts.' });
  if (couche === 'model' || couche === 'store')
    motifs.push({
      regex: '^(@?preact)(/|$)',
      message: `La couche ${couche} ne connaît pas l'affichage : preact reste dans client/ui.`,
    });
  // The store owns the local database and its schema: everyone else calls its functions,
  // never opens the database, never runs requests on its tables.
  if (couche !== 'store')
    motifs.push(
      { regex: '^idb(/|$)', message: MESSAGE_BASE },
      { regex: '^(\\.{1,2}/)+(client/)?store/(base|transaction)$', message: MESSAGE_BASE },
      { regex: '^(\\.{1,2}/)+(client/)?store(/index)?$', importNames: ['ouvrirBase'], message: MESSAGE_BASE },
    );
  // The same paths through import(), whose source the import rule does not read.
  const syntaxe = [
    SYNTAXE_IMPORT_CALCULE,
    ...motifs
      .filter((m) => !m.importNames)
      .map((m) => ({ selector: `ImportExpression[source.value=${enSelecteur(m.regex)}]`, message: m.message })),
  ];
  return {
    files: [`client/${couche}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': ['error', { patterns: motifs }],
      'no-restricted-syntax': ['error', ...syntaxe, ...(couche === 'platform' ? [] : SYNTAXE_PONT)],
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
