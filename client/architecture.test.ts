// Dependencies point one way: model ← store ← team/documents/sync/training ← ui.
// A wrong import arrow fails here rather than in a review.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const RACINE = resolve(__dirname);

function fichiers(dossier: string): string[] {
  return readdirSync(dossier).flatMap((nom) => {
    const chemin = join(dossier, nom);
    if (statSync(chemin).isDirectory()) return fichiers(chemin);
    return /\.tsx?$/.test(nom) && !/\.test\.tsx?$/.test(nom) ? [chemin] : [];
  });
}

const couche = (chemin: string) => relative(RACINE, chemin).split(/[\\/]/)[0] ?? '';

const AUTORISE: Record<string, readonly string[]> = {
  model: ['model'],
  platform: ['platform', 'model'],
  store: ['store', 'model', 'platform'],
  team: ['team', 'store', 'model', 'platform', 'documents', 'sync'],
  documents: ['documents', 'store', 'model', 'platform'],
  sync: ['sync', 'store', 'model', 'platform', 'documents'],
  training: ['training', 'store', 'model', 'platform', 'documents'],
  ui: ['ui', 'training', 'team', 'documents', 'sync', 'store', 'model', 'platform'],
};

function importsDe(chemin: string): string[] {
  const texte = readFileSync(chemin, 'utf8');
  return [...texte.matchAll(/(?:import|export)[^'"]*?from\s+['"]([^'"]+)['"]|import\(\s*['"]([^'"]+)['"]\s*\)/g)].map(
    (m) => (m[1] ?? m[2])!,
  );
}

describe('sens des dépendances', () => {
  const tous = fichiers(RACINE).filter((f) => couche(f) in AUTORISE);

  it.each(Object.keys(AUTORISE))('la couche %s n’importe que ce qui est en dessous d’elle', (nom) => {
    const fautes: string[] = [];
    for (const fichier of tous.filter((f) => couche(f) === nom)) {
      for (const cible of importsDe(fichier)) {
        if (!cible.startsWith('.')) {
          if (cible.startsWith('pdfmake') && nom !== 'documents')
            fautes.push(`${relative(RACINE, fichier)} → ${cible}`);
          continue;
        }
        const dest = couche(resolve(dirname(fichier), cible));
        if (dest in AUTORISE && !AUTORISE[nom]!.includes(dest)) fautes.push(`${relative(RACINE, fichier)} → ${cible}`);
      }
    }
    expect(fautes).toEqual([]);
  });
});
