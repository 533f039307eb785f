// The desktop program for real, under X: its window, the page's secure context, the
// persistence of IndexedDB in the per-user folder across restarts, the native bridge and the
// window's security policy.
import { afterAll, describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import {
  arreterEcran,
  captureEcran,
  couleursDansFenetre,
  executerDansLaFenetre,
  fenetreNommee,
  nouvelleMaison,
  PROGRAMME,
  programmeDisponible,
  proprietesX,
} from './programmeBureau';

const DOSSIER_CAPTURES = join(process.cwd(), 'test-results', 'captures');
const TITRE_PAGE = /<title>([^<]*)<\/title>/.exec(readFileSync('dist/index.html', 'utf8'))?.[1];

// Opens (or creates) the database "korval-essai-bureau" with one object store "s".
const OUVRIR_BASE = `
  const ouvrir = () => new Promise((ok, ko) => {
    const r = indexedDB.open('korval-essai-bureau', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('s');
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });`;

afterAll(() => arreterEcran());

describe.skipIf(!programmeDisponible)('fenêtre de bureau', () => {
  it('ouvre une fenêtre « KORVAL Santelia Pro » de 1200 × 800 qui montre la page embarquée', async () => {
    const maison = nouvelleMaison();
    const { resultat, fermer } = await executerDansLaFenetre(
      maison,
      // Give the application up to 15 s to replace its loading line, so the capture shows it;
      // the capture below then waits for the painted frame itself.
      `for (let i = 0; i < 150 && document.querySelector('.korval-chargement'); i++)
         await new Promise((r) => setTimeout(r, 100));
       await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
       return { titre: document.title, url: location.href, texte: document.body.innerText.length > 0 };`,
      true,
    );
    try {
      expect(resultat).toEqual({ titre: TITRE_PAGE, url: 'korval://app/index.html', texte: true });
      const fenetre = fenetreNommee('KORVAL Santelia Pro');
      expect(fenetre).toBeDefined();
      expect([fenetre!.largeur, fenetre!.hauteur]).toEqual([1200, 800]);
      expect(proprietesX(fenetre!.id)).toMatch(/minimum size: 360 by 560/);
      // The page must really be painted in the window, not only loaded: wait for the first
      // frame to reach the screen (a blank window has a single colour).
      mkdirSync(DOSSIER_CAPTURES, { recursive: true });
      const capture = join(DOSSIER_CAPTURES, 'bureau-fenetre.png');
      let couleurs = 0;
      for (let essai = 0; essai < 40 && couleurs <= 20; essai++) {
        if (essai > 0) await new Promise((r) => setTimeout(r, 250));
        captureEcran(capture);
        couleurs = couleursDansFenetre(capture, fenetre!);
      }
      expect(couleurs).toBeGreaterThan(20);
    } finally {
      expect(await fermer()).toBe(0); // SIGTERM ends the event loop cleanly
    }
  });

  it('donne à la page un contexte sécurisé : WebCrypto (PBKDF2 600 000) et IndexedDB', async () => {
    const { resultat } = await executerDansLaFenetre(
      nouvelleMaison(),
      `${OUVRIR_BASE}
       const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode('1234'), 'PBKDF2', false, ['deriveBits']);
       const bits = await crypto.subtle.deriveBits(
         { name: 'PBKDF2', hash: 'SHA-256', salt: new Uint8Array(16), iterations: 600000 }, cle, 256);
       const db = await ouvrir();
       db.close();
       return { securise: isSecureContext, origine: location.origin, octets: bits.byteLength,
                uuid: typeof crypto.randomUUID(), base: db.name };`,
    );
    expect(resultat).toEqual({
      securise: true,
      origine: 'korval://app',
      octets: 32,
      uuid: 'string',
      base: 'korval-essai-bureau',
    });
  });

  it('retrouve IndexedDB après un redémarrage, dans le dossier de données de l’utilisateur', async () => {
    const maison = nouvelleMaison();
    const ecrire = await executerDansLaFenetre(
      maison,
      `${OUVRIR_BASE}
       const db = await ouvrir();
       await new Promise((ok, ko) => {
         const t = db.transaction('s', 'readwrite');
         t.objectStore('s').put({ nom: 'Awa Koné', solde: 15000 }, 'patient-1');
         t.oncomplete = ok; t.onerror = () => ko(t.error);
       });
       db.close();
       return 'écrit';`,
    );
    expect(ecrire.resultat).toBe('écrit');
    expect(statSync(join(maison.donnees, 'KORVAL', 'com.korval.santelia')).isDirectory()).toBe(true);

    const lire = `${OUVRIR_BASE}
       const db = await ouvrir();
       const v = await new Promise((ok, ko) => {
         const q = db.transaction('s').objectStore('s').get('patient-1');
         q.onsuccess = () => ok(q.result); q.onerror = () => ko(q.error);
       });
       db.close();
       return v ?? null;`;
    expect((await executerDansLaFenetre(maison, lire)).resultat).toEqual({ nom: 'Awa Koné', solde: 15000 });
    // Another user's folder does not see it.
    expect((await executerDansLaFenetre(nouvelleMaison(), lire)).resultat).toBeNull();
  });

  it('appelle les commandes natives par le pont ; un argument absent ou mal typé rejette avec le message', async () => {
    const maison = nouvelleMaison();
    const { resultat } = await executerDansLaFenetre(
      maison,
      `const natif = window.__KORVAL_NATIF__;
       const echec = async (nom, args) => {
         try { await natif.invoquer(nom, args); return 'résolu'; }
         catch (e) { return [e instanceof Error, e.message]; }
       };
       return {
         chemin: await natif.invoquer('enregistrer_fichier_local',
           { dossierApp: 'KORVAL Santelia Pro', nomFichier: 'Fiche été.pdf', contenuBase64: 'QUJD', ouvrirApres: false }),
         sansOuvrirApres: await echec('enregistrer_fichier_local',
           { dossierApp: 'KORVAL', nomFichier: 'x.pdf', contenuBase64: 'QUJD' }),
         portTexte: await echec('demarrer_serveur_wifi', { port: '47820', snapshotJson: '{}' }),
         base64: await echec('enregistrer_fichier_local',
           { dossierApp: 'KORVAL', nomFichier: 'x.pdf', contenuBase64: 'QU*D', ouvrirApres: false }),
         lien: await echec('ouvrir_url_externe', { url: 'HTTPS://wa.me/225' }),
         inconnue: await echec('supprimer_tout', {}),
         figé: Object.isFrozen(natif),
       };`,
    );
    expect(resultat).toEqual({
      chemin: join(maison.home, 'Documents', 'KORVAL Santelia Pro', 'Fiche _t_.pdf'),
      sansOuvrirApres: [true, 'Commande enregistrer_fichier_local : argument « ouvrirApres » manquant.'],
      portTexte: [true, 'Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu).'],
      base64: [true, 'Caractère base64 invalide'],
      lien: [true, "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVAL est autorisée."],
      inconnue: [true, 'Commande inconnue : supprimer_tout'],
      figé: true,
    });
    expect(readFileSync(join(maison.home, 'Documents', 'KORVAL Santelia Pro', 'Fiche _t_.pdf'), 'utf8')).toBe('ABC');
    expect(existsSync(join(maison.home, 'Documents', 'KORVAL', 'x.pdf'))).toBe(false);
  });

  it('applique la politique de sécurité de la fenêtre aux connexions de la page', async () => {
    // 127.0.0.2 is loopback but outside connect-src: the policy must stop the request.
    const { resultat } = await executerDansLaFenetre(
      nouvelleMaison(),
      `const violation = new Promise((ok) => document.addEventListener('securitypolicyviolation',
         (e) => ok(e.effectiveDirective + ' ' + e.blockedURI), { once: true }));
       const refus = await fetch('http://127.0.0.2:9/').then(() => 'envoyée', () => 'refusée');
       return { refus, violation: await violation,
                tableau: await fetch('./index.html').then((r) => r.ok) };`,
    );
    expect(resultat).toEqual({ refus: 'refusée', violation: 'connect-src http://127.0.0.2:9/', tableau: true });
  });

  it('sans affichage, s’arrête avec « Erreur au démarrage de l’application KORVAL »', () => {
    const maison = nouvelleMaison();
    const r = spawnSync(PROGRAMME, [], {
      env: { PATH: process.env.PATH, HOME: maison.home, XDG_DATA_HOME: maison.donnees },
      encoding: 'utf8',
      timeout: 60000,
    });
    expect(r.status).toBe(1);
    expect(r.stderr).toContain("Erreur au démarrage de l'application KORVAL");
  });
});
