// The page and the static files beside it: what the desktop shell embeds and the LAN host
// serves must match what the screens ask for.
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { IDENTITE, MODULES } from '../model/catalogue';

const ASSETS = resolve(__dirname, '../../assets');
const ICONES = join(ASSETS, 'public', 'icones');

const NOMS = `accueil aide ajouter alerte annuler apercu archive balance banque billet bouton-plus cadenas calendrier
camion carte categorie certificat check chevron-bas chevron-droite chevron-gauche cle client cloche code-qr colis compte
copier corbeille crayon dashboard deconnexion diplome document dossier entrepot equipe exporter facture fermer filtre
formation horloge importer imprimer info inventaire journal liste menu mode-clair mode-sombre paiement parametres
partage recherche`.split(/\s+/);

describe('page', () => {
  const html = readFileSync(join(ASSETS, 'index.html'), 'utf8');
  it('porte le titre, la description, la couleur, l’icône et le thème initial', () => {
    expect(html).toContain('<html lang="fr" data-theme="clair">');
    expect(html).toContain(`<title>${IDENTITE.nom} — Application hors ligne KORVAL</title>`);
    expect(html.replace(/\s+/g, ' ')).toContain(`content="${IDENTITE.finalite}"`);
    expect(html).toContain('<meta name="theme-color" content="#1D3F91" />');
    expect(html).toContain('href="favicon.svg"');
    expect(html).toContain('width=device-width, initial-scale=1, viewport-fit=cover');
    expect(html).toContain(`Chargement de ${IDENTITE.nom}...`);
  });
});

describe('icônes', () => {
  it('exactement les 56 noms, rien d’autre', () => {
    expect(NOMS).toHaveLength(56);
    expect(readdirSync(ICONES).sort()).toEqual(NOMS.map((n) => `${n}.svg`).sort());
  });

  it.each(NOMS)('%s : 24 × 24, sans remplissage, traits de 2 px arrondis', (nom) => {
    const svg = readFileSync(join(ICONES, `${nom}.svg`), 'utf8');
    expect(svg).toContain('viewBox="0 0 24 24"');
    expect(svg).toContain('fill="none"');
    expect(svg).toContain('stroke-width="2"');
    expect(svg).toContain('stroke-linecap="round"');
    expect(svg).not.toContain('currentColor');
  });

  it('les icônes des modules existent', () => {
    for (const m of MODULES) expect(NOMS).toContain(m.icone);
  });
});

describe('logos', () => {
  it('le jeu de logos de l’application est livré', () => {
    expect(readdirSync(join(ASSETS, 'public', 'medias', 'logos')).sort()).toEqual([
      'logo-santelia-1024.png',
      'logo-santelia-256.png',
      'logo-santelia-512.png',
      'logo-santelia-hdr.svg',
    ]);
  });
});
