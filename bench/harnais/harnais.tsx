// A page that shows the module screen alone, over the real store, inside a stand-in for the
// application shell. Query: module, n (records generated into the table first), role, tel=1.
// It exposes window.korvalBanc so the benchmark can time opening, typing and sorting.
import { render } from 'preact';
import { moduleParId } from '../../client/model/catalogue';
import {
  droitsDuRole,
  ecrirePremiersEcransEnAttente,
  lireFiches,
  lirePremierEcran,
  STRUCTURE_DEFAUT,
} from '../../client/store';
import { ouvrirBase } from '../../client/store/base';
import type { Compte } from '../../client/store/types';
import { ContexteApp, type ContexteApplication } from '../../client/ui/contexte';
import { EcranModule } from '../../client/ui/module/EcranModule';
import '../../client/ui/styles/jetons.css';
import '../../client/ui/styles/composants.css';
import { genererFiches } from '../fixtures';

const params = new URLSearchParams(location.search);
const module = moduleParId(params.get('module') ?? 'module4');
const n = Number(params.get('n') ?? '0');
const role = params.get('role') ?? 'proprietaire';
const telephone = params.get('tel') === '1';
if (telephone) document.documentElement.classList.add('korval-apk-phone');

async function remplir(): Promise<void> {
  const db = await ouvrirBase();
  const tx = db.transaction(module.table, 'readwrite');
  await tx.store.clear();
  for (const f of genererFiches(module, n)) void tx.store.put(f);
  await tx.done;
}

const compte: Compte = {
  id: 'banc',
  identifiant: 'banc',
  nom_affiche: 'Banc',
  nom_complet: 'Banc',
  role,
  sel_hex: '',
  pin_hash_hex: '',
  actif: true,
  cree_le: new Date().toISOString(),
};

function contexte(): ContexteApplication {
  return {
    compte,
    droits: droitsDuRole(role as never),
    secondaire: false,
    formation: false,
    definirFormation() {},
    structure: STRUCTURE_DEFAUT,
    definirStructure() {},
    telephone,
    ouvrirEcran() {},
    ouvrirModule() {},
    retour() {
      window.dispatchEvent(new CustomEvent('korval-back-module', { cancelable: true }));
    },
    signalerSousVue() {},
    signalerModifie() {},
    rafraichirCompteurs() {},
  };
}

/** After Preact's render (a microtask) and the layout it causes; frame pacing is left out. */
const apresRendu = async () => {
  await new Promise<void>((ok) => setTimeout(ok, 0));
  void document.body.offsetHeight;
};

function attendre(selecteur: string): Promise<void> {
  return new Promise((ok) => {
    if (document.querySelector(selecteur)) return ok();
    const obs = new MutationObserver(() => {
      if (document.querySelector(selecteur)) {
        obs.disconnect();
        ok();
      }
    });
    obs.observe(document.body, { childList: true, subtree: true });
  });
}

const racine = document.getElementById('app')!;

const banc = {
  async preparer() {
    if (n > 0) await remplir();
    await ouvrirBase();
  },
  /** Mount → first rows rendered and laid out, in ms. */
  async ouvrir(): Promise<number> {
    render(null, racine);
    const t0 = performance.now();
    render(
      <ContexteApp.Provider value={contexte()}>
        <EcranModule moduleId={module.id} />
      </ContexteApp.Provider>,
      racine,
    );
    await attendre('.korval-liste tbody tr[data-id], .korval-vide:not(.korval-chargement)');
    await apresRendu();
    return performance.now() - t0;
  },
  /** One more character in the search → list rendered and laid out, in ms. */
  async taper(texte: string): Promise<number> {
    const input = document.querySelector<HTMLInputElement>('.korval-recherche')!;
    const t0 = performance.now();
    input.value = texte;
    input.dispatchEvent(new Event('input', { bubbles: true }));
    await apresRendu();
    return performance.now() - t0;
  },
  /** Click on a column header → list re-sorted, rendered and laid out, in ms. */
  async trier(index: number): Promise<number> {
    const bouton = document.querySelectorAll<HTMLButtonElement>('.korval-entete-tri')[index]!;
    const t0 = performance.now();
    bouton.click();
    await apresRendu();
    return performance.now() - t0;
  },
  /** Reading the table alone, in ms (the store's share of opening). */
  async lire(): Promise<number> {
    const t0 = performance.now();
    await lireFiches(module.table);
    return performance.now() - t0;
  },
  lignes: () => document.querySelectorAll('.korval-liste tbody tr[data-id]').length,
  /** Writes now the first screenful the page would keep once idle; whether one is kept and
   *  current (what a page started next would paint first). */
  async conserver(): Promise<boolean> {
    await ecrirePremiersEcransEnAttente();
    return (await lirePremierEcran(module.table)) !== undefined;
  },
};

(window as unknown as { korvalBanc: typeof banc }).korvalBanc = banc;
void banc.preparer().then(() => {
  if (params.get('auto') !== '0') void banc.ouvrir();
  document.body.dataset.pret = '1';
});
