// The screens the captures show, written as plain page scripts so that the same steps run in
// Chromium and in the desktop window (whose only way in is the program's test-script hook):
// set-up of the owner when the set-up screen shows, records written into the database, the
// module opened through the shell's own menus, then the scene's last steps.
import { moduleParId } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { NOM_BASE } from '../../../client/store/base';
import { PIN_TEST } from '../outils/application';
import { texteCsv } from '../../../client/documents/csv';
import { CONSULTATIONS, DONNEES } from './donnees';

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

// The team screen through the side bar or, on phones, the "Plus" drawer.
const allerEquipe = `{
  const entreeEquipe = () =>
    [...document.querySelectorAll('button')].find(
      (b) => b.offsetParent !== null && ['Équipe', 'Équipe & Wi-Fi'].includes(b.textContent.trim()),
    );
  if (!entreeEquipe()) [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Plus').click();
  (await attendre(entreeEquipe)).click();
  await attendre(() => document.getElementById('collab-role'));
  }`;

// A file handed to a file input as the file picker would.
const deposer = (selecteur: string, nom: string, texte: string, type: string) =>
  `const champFichier = await attendre(() => document.querySelector(${JSON.stringify(selecteur)}));
  const transfert = new DataTransfer();
  transfert.items.add(new File([${JSON.stringify(texte)}], ${JSON.stringify(nom)}, { type: ${JSON.stringify(type)} }));
  champFichier.files = transfert.files;
  champFichier.dispatchEvent(new Event('change', { bubbles: true }));`;

// Phones keep the list tools behind "Outils".
const outils = `{
  const o = [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Outils'));
  if (o) {
    o.click();
    await attendre(() => document.querySelector('.korval-outils-panneau'));
  }
  }`;

// The application's own export of the consultations, plus one new row, re-imported.
const CSV_REIMPORT = texteCsv(moduleParId('module2'), [
  ...CONSULTATIONS,
  {
    numero_consult: 'CON-2026-2104',
    date_consult: '10/12/2026',
    patient_nom: 'Mireille Okemba',
    praticien: 'Dr. Hervé Itoua',
    motif_consult: 'Toux, fièvre',
    statut: 'En cours',
    prescription: 'Sirop : 3 fois par jour\nRepos, hydratation',
  },
]);

/** Before/after scenes of the field fixes (invitation, CSV, printing, phone lists, conflicts, texts). */
export const SCENES_TERRAIN: Scene[] = [
  {
    // An invitation made while sharing is off.
    nom: 't25-1-invitation',
    moduleId: 'module1',
    etapes: `${allerEquipe}
      saisir(document.getElementById('collab-nom'), 'Jean Dupont');
      saisir(document.getElementById('collab-identifiant'), 'jean.dupont');
      saisir(document.getElementById('collab-mdp'), 'secret1');
      saisir(document.getElementById('collab-pin'), '246810');
      saisir(document.getElementById('collab-whatsapp'), '+242 06 555 01 02');
      // The form submits what its last render holds: two frames later the typing has rendered.
      await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
      bouton('Créer collaborateur & invitation 15 min').click();
      (await attendre(() => document.querySelector('.korval-equipe-invitation'), 120000)).scrollIntoView();`,
  },
  {
    // The consultations' own export, with a two-line prescription holding a comma, read back.
    nom: 't25-2-import-csv',
    moduleId: 'module2',
    etapes: `${outils}
      ${deposer('input[aria-label="Importer CSV"]', 'consultations.csv', CSV_REIMPORT, 'text/csv')}
      await attendre(() => document.querySelector('[role=dialog]') || document.querySelector('.korval-message'));`,
  },
  {
    // "Imprimer" on a consultation's sheet.
    nom: 't25-3-impression',
    moduleId: 'module2',
    etapes: `const l = ${ligneDe('CON-2026-2101')};
      const ouvrir = [...l.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Ouvrir');
      (ouvrir ?? l.querySelector('td:nth-child(2)')).click();
      await attendre(() => document.querySelector('.korval-fiche'));
      bouton('Imprimer').click();
      await attendre(() => document.querySelector('.korval-message'), 60000);`,
  },
  {
    // The plain list: no empty band above the rows, whole status badges.
    nom: 't25-4-liste',
    moduleId: 'module2',
    etapes: ``,
  },
  {
    // A sync package whose patient differs from the local one on two fields.
    nom: 't25-5-conflit',
    moduleId: 'module1',
    etapes: `const base = await new Promise((ok, ko) => {
        const r = indexedDB.open(${JSON.stringify(NOM_BASE)});
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const locales = await new Promise((ok) => {
        const r = base.transaction('patients_dossiers').objectStore('patients_dossiers').getAll();
        r.onsuccess = () => ok(r.result);
      });
      base.close();
      const distant = { ...locales[0], nom_complet: locales[0].nom_complet + ' Mbuyi', antecedents: 'Allergie à la pénicilline', op_uuid: 'autre' };
      const paquet = JSON.stringify({ version_format: 1, tables: { patients_dossiers: [distant] }, tombstones: [] });
      ${allerEquipe}
      const champFichier = document.querySelector('.korval-bloc-paquets input[type=file]');
      const transfert = new DataTransfer();
      transfert.items.add(new File([paquet], 'paquet.json', { type: 'application/json' }));
      champFichier.files = transfert.files;
      champFichier.dispatchEvent(new Event('change', { bubbles: true }));
      await attendre(() => document.querySelector('.korval-fenetre-conflits'));`,
  },
  {
    // Texts: the role list open on its longest choice.
    nom: 't25-6-role',
    moduleId: 'module1',
    etapes: `${allerEquipe}
      const role = document.getElementById('collab-role');
      role.value = 'operateur';
      role.dispatchEvent(new Event('change', { bubbles: true }));
      role.scrollIntoView({ block: 'center' });`,
  },
  {
    // Texts: the list sorted Z to A on its second column, then a message with its close button.
    nom: 't25-6-tri-message',
    moduleId: 'module2',
    etapes: `const entete = () => document.querySelectorAll('.korval-liste thead .korval-entete-tri')[1];
      const sens = () => entete().closest('th').getAttribute('aria-sort');
      entete().click();
      await attendre(() => sens() === 'ascending');
      entete().click();
      await attendre(() => sens() === 'descending');
      ${outils}
      bouton('CSV').click();
      await attendre(() => document.querySelector('.korval-message'));`,
  },
  {
    // Texts: the A4 viewer of the list.
    nom: 't25-6-visionneuse',
    moduleId: 'module2',
    etapes: `${outils}
      bouton('Aperçu').click();
      await attendre(() => document.querySelector('[aria-label="Fermer le visualiseur documentaire"]'));`,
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
    // Still for a capture: fonts loaded, finite animations and transitions over, and no
    // scrolling (a smooth jump included) for three frames running.
    const calme = async () => {
      await document.fonts.ready;
      const finies = document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
      await Promise.all(finies.map((a) => a.finished.catch(() => {})));
      const defilement = () =>
        [document.scrollingElement, ...document.querySelectorAll('*')]
          .filter((e) => e && (e.scrollTop || e.scrollLeft))
          .map((e) => e.scrollTop + ',' + e.scrollLeft)
          .join(';');
      for (let avant = defilement(), stables = 0; stables < 3; ) {
        await new Promise((ok) => requestAnimationFrame(ok));
        const maintenant = defilement();
        stables = maintenant === avant ? stables + 1 : 0;
        avant = maintenant;
      }
    };
    const tableauDeBord = () =>
      [...document.querySelectorAll('h2')].find((h) => h.textContent.startsWith('Tableau de bord'));
    await attendre(() => document.getElementById('init-pin') || tableauDeBord());
    if (!tableauDeBord()) {
      saisir(document.getElementById('init-pin'), ${JSON.stringify(PIN_TEST)});
      // The screen reads the PIN from its next render: two frames later it has run.
      await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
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
      document.querySelectorAll('.korval-liste tbody tr[data-id]').length === ${fiches.length}, 90000);
    ${scene.etapes}
    await calme();
    return 'ok';`;
}
