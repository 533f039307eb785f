// The desktop program with its app-mode window (Chromium here, Microsoft Edge on Windows):
// the page on the program's own loopback origin with a secure context and an IndexedDB that
// survives a restart, native commands over the bridge, and the bridge's guard: a page in an
// ordinary browser, or a local program without the launch secret, gets nothing.
import { afterAll, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { environnementNavigateur } from '../outils/environnement';
import {
  arreterEcran,
  environnementAppli,
  executerDansLaFenetre,
  nouvelleMaison,
  PROGRAMME_APPLI,
  programmeAppliDisponible,
} from './programmeBureau';

const env = environnementNavigateur();
afterAll(() => arreterEcran());

async function portLibre(): Promise<number> {
  const s = createServer();
  await new Promise<void>((ok) => s.listen(0, '127.0.0.1', ok));
  const port = (s.address() as { port: number }).port;
  await new Promise((ok) => s.close(ok));
  return port;
}

// Opens (or creates) the database "korval-essai-appli" with one object store "s".
const OUVRIR_BASE = `
  const ouvrir = () => new Promise((ok, ko) => {
    const r = indexedDB.open('korval-essai-appli', 1);
    r.onupgradeneeded = () => r.result.createObjectStore('s');
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });`;

describe.skipIf(!programmeAppliDisponible)('fenêtre de bureau en mode application (Chromium)', () => {
  it('page sur son origine de boucle locale, contexte sécurisé, IndexedDB retrouvée au redémarrage, commandes natives', async () => {
    const maison = nouvelleMaison();
    const port = await portLibre();
    const lancer = (script: string) =>
      executerDansLaFenetre(maison, script, false, PROGRAMME_APPLI, environnementAppli(port));

    const premier = await lancer(`${OUVRIR_BASE}
      const db = await ouvrir();
      await new Promise((ok, ko) => {
        const t = db.transaction('s', 'readwrite');
        t.objectStore('s').put({ nom: 'Awa Koné', solde: 15000 }, 'patient-1');
        t.oncomplete = ok; t.onerror = () => ko(t.error);
      });
      db.close();
      const natif = window.__KORVAL_NATIF__;
      const echec = async (nom, args) => {
        try { await natif.invoquer(nom, args); return 'résolu'; } catch (e) { return [e instanceof Error, e.message]; }
      };
      return {
        origine: location.origin, adresse: location.href, securise: isSecureContext,
        titre: document.title.length > 0,
        chemin: await natif.invoquer('enregistrer_fichier_local',
          { dossierApp: 'KORVAL Santelia Pro', nomFichier: 'Reçu.pdf', contenuBase64: 'QUJD', ouvrirApres: false }),
        lien: await echec('ouvrir_url_externe', { url: 'HTTPS://wa.me/225' }),
        inconnue: await echec('supprimer_tout', {}),
        figé: Object.isFrozen(natif),
      };`);
    expect(premier.resultat).toEqual({
      origine: `http://127.0.0.1:${port}`,
      // The launch secret has left the address: it is neither in the history nor shown.
      adresse: `http://127.0.0.1:${port}/index.html`,
      securise: true,
      titre: true,
      chemin: join(maison.home, 'Documents', 'KORVAL Santelia Pro', 'Re_u.pdf'),
      lien: [true, "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVAL est autorisée."],
      inconnue: [true, 'Commande inconnue : supprimer_tout'],
      figé: true,
    });
    expect(readFileSync(join(maison.home, 'Documents', 'KORVAL Santelia Pro', 'Re_u.pdf'), 'utf8')).toBe('ABC');

    const second = await lancer(`${OUVRIR_BASE}
      const db = await ouvrir();
      const v = await new Promise((ok, ko) => {
        const q = db.transaction('s').objectStore('s').get('patient-1');
        q.onsuccess = () => ok(q.result); q.onerror = () => ko(q.error);
      });
      db.close();
      return v ?? null;`);
    expect(second.resultat).toEqual({ nom: 'Awa Koné', solde: 15000 });
  });

  it('le pont ne répond ni à une page du navigateur ordinaire ni à un programme local sans le secret', async () => {
    const port = await portLibre();
    const origine = `http://127.0.0.1:${port}`;
    const { resultat, fermer } = await executerDansLaFenetre(
      nouvelleMaison(),
      `return { pont: typeof window.__KORVAL_NATIF__ };`,
      true,
      PROGRAMME_APPLI,
      environnementAppli(port),
    );
    try {
      expect(resultat).toEqual({ pont: 'object' });
      const appel = { nom: 'etat_serveur_wifi', args: {} };

      // The same page, opened in an ordinary browser: served, but without a bridge.
      const contexte = await env.navigateur.newContext();
      const page = await contexte.newPage();
      await page.goto(`${origine}/index.html`);
      const vuParLaPage = await page.evaluate(async (corps) => {
        const r = await fetch('/__korval/pont', { method: 'POST', body: corps });
        return { pont: typeof (window as { __KORVAL_NATIF__?: unknown }).__KORVAL_NATIF__, statut: r.status };
      }, JSON.stringify(appel));
      expect(vuParLaPage).toEqual({ pont: 'undefined', statut: 401 });

      // A local program: without the secret, with a guessed one, or posing as another site.
      const poster = (entetes: Record<string, string>) =>
        fetch(`${origine}/__korval/pont`, { method: 'POST', headers: entetes, body: JSON.stringify(appel) });
      const statuts = await Promise.all([
        poster({ Origin: origine }),
        poster({ Origin: origine, Authorization: `Bearer ${'0'.repeat(64)}` }),
        poster({ Origin: 'https://exemple.org', Authorization: `Bearer ${'0'.repeat(64)}` }),
      ]);
      expect(statuts.map((r) => r.status)).toEqual([401, 401, 403]);
      expect(await statuts[0]!.json()).toEqual({ ok: false, erreur: 'Appel natif refusé.' });

      // The page itself still carries the window's security policy.
      const accueil = await fetch(`${origine}/`);
      expect(accueil.headers.get('content-security-policy')).toContain("default-src 'self'");
      expect(accueil.headers.get('x-content-type-options')).toBe('nosniff');
    } finally {
      expect(await fermer()).toBe(0);
    }
  });
});
