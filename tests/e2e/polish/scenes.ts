// The screens the captures show, written as plain page scripts so that the same steps run in
// Chromium and in the desktop window (whose only way in is the program's test-script hook):
// set-up of the owner when the set-up screen shows, records written into the database, the
// module opened through the shell's own menus, then the scene's last steps.
import { moduleParId } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { NOM_BASE } from '../../../client/store/base';
import { PIN_TEST } from '../outils/application';
import { DONNEES } from './donnees';

export interface Scene {
  /** File name stem: item1, item2… */
  nom: string;
  moduleId: string;
  /** Page statements run once the module list shows (body of an async function). */
  etapes: string;
}

const ligneDe = (texte: string) =>
  `[...document.querySelectorAll('.korval-liste tbody tr[data-id]')].find((l) => l.textContent.includes(${JSON.stringify(texte)}))`;

export const SCENES: Scene[] = [
  {
    // The table scrolled to its end: every column must stand beside the pinned "Actions".
    nom: 'item1',
    moduleId: 'module2',
    etapes: `const cadre = document.querySelector('.korval-liste-cadre');
      cadre.scrollLeft = cadre.scrollWidth;`,
  },
  {
    // The sheet of a consultation whose prescription was typed on two lines.
    nom: 'item2',
    moduleId: 'module2',
    etapes: `const l = ${ligneDe('CON-2026-2101')};
      const ouvrir = [...l.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Ouvrir');
      (ouvrir ?? l.querySelector('td:nth-child(2)')).click();
      await attendre(() => document.querySelector('.korval-fiche'));`,
  },
  {
    // A new pharmacy item: long required labels and the narrow quantity field.
    nom: 'item3',
    moduleId: 'module4',
    etapes: `bouton('Ajouter Produit médical').click();
      await attendre(() => document.querySelector('.korval-formulaire'));`,
  },
  {
    // One row ticked: the selection bar must not push the rows down.
    nom: 'item7',
    moduleId: 'module4',
    etapes: `${ligneDe('PRD-2026-3102')}.querySelector('input[type=checkbox]').click();
      await attendre(() => document.querySelector('.korval-barre-selection'));`,
  },
  {
    // The quick-creation dialog over a new consultation: first field focused, whole date shown.
    nom: 'item9',
    moduleId: 'module2',
    etapes: `bouton('Ajouter Consultation').click();
      await attendre(() => document.querySelector('.korval-formulaire'));
      bouton('Créer rapidement : Dossier patient').click();
      const date = await attendre(() => document.getElementById('rapide-date_naissance'));
      saisir(date, '13/12/2026');`,
  },
];

/** The whole page script of a scene: its result is 'ok' or throws. */
export function scriptScene(scene: Scene): string {
  const m = moduleParId(scene.moduleId);
  const fiches: Fiche[] = DONNEES[scene.moduleId] ?? [];
  return `
    const attendre = async (test, ms = 30000) => {
      for (let t = 0; t < ms; t += 50) {
        const r = test();
        if (r) return r;
        await new Promise((ok) => setTimeout(ok, 50));
      }
      throw new Error('attente trop longue : ' + test);
    };
    const bouton = (texte, racine = document) =>
      [...racine.querySelectorAll('button')].find(
        (b) => b.textContent.trim() === texte || b.getAttribute('aria-label') === texte,
      );
    const saisir = (el, v) => {
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, v);
      el.dispatchEvent(new Event('input', { bubbles: true }));
    };
    const tableauDeBord = () =>
      [...document.querySelectorAll('h2')].find((h) => h.textContent.startsWith('Tableau de bord'));
    await attendre(() => document.getElementById('init-pin') || tableauDeBord());
    if (!tableauDeBord()) {
      saisir(document.getElementById('init-pin'), ${JSON.stringify(PIN_TEST)});
      // The screen reads the PIN from its next render.
      await new Promise((ok) => setTimeout(ok, 300));
      bouton('Créer le compte et démarrer').click();
      await attendre(tableauDeBord, 40000);
    }
    const db = await new Promise((ok, ko) => {
      const r = indexedDB.open(${JSON.stringify(NOM_BASE)});
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tx = db.transaction(${JSON.stringify(m.table)}, 'readwrite');
    ${JSON.stringify(fiches)}.forEach((f, i) => {
      const instant = new Date(Date.now() - (10 - i) * 1000).toISOString();
      tx.objectStore(${JSON.stringify(m.table)}).put({
        op_uuid: crypto.randomUUID(), cree_le: instant, modifie_le: instant, version_enregistrement: 1,
        est_exemple: false, est_formation: false, ...f, id: crypto.randomUUID(),
      });
    });
    await new Promise((ok, ko) => { tx.oncomplete = ok; tx.onerror = () => ko(tx.error); });
    db.close();
    new BroadcastChannel('korval-tables').postMessage({ table: ${JSON.stringify(m.table)} });
    const laterale = document.querySelector('nav[aria-label="Navigation principale"]');
    const basse = document.querySelector('nav[aria-label="Modules"]');
    if (laterale) bouton(${JSON.stringify(m.nom)}, laterale).click();
    else if (basse && bouton(${JSON.stringify(m.nomCourt)}, basse)) bouton(${JSON.stringify(m.nomCourt)}, basse).click();
    else {
      bouton('Plus').click();
      bouton(${JSON.stringify(m.nom)}, await attendre(() => document.querySelector('[aria-label="Plus"][role="region"]'))).click();
    }
    await attendre(() => document.querySelector('section[aria-label=${JSON.stringify(m.nom)}]') &&
      document.querySelectorAll('.korval-liste tbody tr[data-id]').length === ${fiches.length});
    ${scene.etapes}
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(ok, 400))));
    return 'ok';`;
}
