// Builds assets/public/icones/{nom}.svg from the lucide-static line icons, under the French
// names the screens use. The files are committed; run again after a lucide-static update:
//   node scripts/icones.mjs
// Strokes get an explicit dark colour because the icons are shown as images, where
// "currentColor" means nothing; the stylesheet recolours them (white, near-white).
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const racine = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(racine, 'node_modules', 'lucide-static', 'icons');
const cible = join(racine, 'assets', 'public', 'icones');
const COULEUR_TRAIT = '#1F2430';

/** French name → lucide name. */
export const CORRESPONDANCE = {
  accueil: 'house',
  aide: 'circle-question-mark',
  ajouter: 'plus',
  alerte: 'triangle-alert',
  annuler: 'undo-2',
  apercu: 'eye',
  archive: 'archive',
  balance: 'scale',
  banque: 'landmark',
  billet: 'banknote',
  'bouton-plus': 'square-plus',
  cadenas: 'lock',
  calendrier: 'calendar',
  camion: 'truck',
  carte: 'credit-card',
  categorie: 'tag',
  certificat: 'award',
  check: 'check',
  'chevron-bas': 'chevron-down',
  'chevron-droite': 'chevron-right',
  'chevron-gauche': 'chevron-left',
  cle: 'key-round',
  client: 'user',
  cloche: 'bell',
  'code-qr': 'qr-code',
  colis: 'package',
  compte: 'circle-user',
  copier: 'copy',
  corbeille: 'trash-2',
  crayon: 'pencil',
  dashboard: 'layout-dashboard',
  deconnexion: 'log-out',
  diplome: 'graduation-cap',
  document: 'file-text',
  dossier: 'folder',
  entrepot: 'warehouse',
  equipe: 'users',
  exporter: 'download',
  facture: 'receipt',
  fermer: 'x',
  filtre: 'funnel',
  formation: 'book-open',
  horloge: 'clock',
  importer: 'upload',
  imprimer: 'printer',
  info: 'info',
  inventaire: 'clipboard-list',
  journal: 'scroll-text',
  liste: 'list',
  menu: 'menu',
  'mode-clair': 'sun',
  'mode-sombre': 'moon',
  paiement: 'wallet',
  parametres: 'settings',
  partage: 'share-2',
  recherche: 'search',
};

function convertir(svg, nom) {
  // The licence line of each file stays: it is the notice the ISC licence asks for.
  const licence = (svg.match(/<!--[\s\S]*?-->/) ?? [''])[0];
  const corps = svg
    .replace(/<!--[\s\S]*?-->\s*/g, '')
    .replace(/\s*class="[^"]*"/, '')
    .replace(/currentColor/g, COULEUR_TRAIT)
    .replace(/\s*\n\s*/g, ' ')
    .replace(/>\s+</g, '><')
    .trim();
  if (!/viewBox="0 0 24 24"/.test(corps) || !/fill="none"/.test(corps) || !/stroke-width="2"/.test(corps)) {
    throw new Error(`icône ${nom} : attributs inattendus`);
  }
  return `${licence}\n${corps}\n`;
}

mkdirSync(cible, { recursive: true });
for (const ancien of readdirSync(cible)) rmSync(join(cible, ancien));
for (const [nom, lucide] of Object.entries(CORRESPONDANCE)) {
  const svg = readFileSync(join(source, `${lucide}.svg`), 'utf8');
  writeFileSync(join(cible, `${nom}.svg`), convertir(svg, nom));
}
console.log(`${Object.keys(CORRESPONDANCE).length} icônes écrites dans ${cible}`);
