// A principal page without screens: the real store filled with n records spread over the five
// module tables, and the real LAN coordination whose native bridge the benchmark provides
// (window.__KORVAL_NATIF__ reaching the host tool). Exposes window.korvalBanc.
import { MODULES } from '../../client/model/catalogue';
import { ecrireCompte, lireFiche, lireFiches } from '../../client/store';
import { ouvrirBase } from '../../client/store/base';
import { modifierEtatEquipe } from '../../client/team/etatEquipe';
import { coordinateurWifi, creerCoordinateurWifi } from '../../client/team/serveurWifi';
import { construireSnapshotWifi, oublierSnapshot } from '../../client/team/snapshot';
import { genererFiches } from '../fixtures';

const compte = (identifiant: string, role: string) => ({
  id: `id-${identifiant}`,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant,
  role,
  sel_hex: 'a0',
  pin_hash_hex: `pin-${identifiant}`,
  mot_de_passe_hash_hex: `mdp-${identifiant}`,
  actif: true,
  premier_acces: false,
  cree_le: new Date().toISOString(),
});

let minuterieEcrite: ReturnType<typeof setInterval> | null = null;

// Time spent waiting for native commands (bridge, host), so that a cycle's figure can be split
// into the principal's own work and the publication's transport and parsing.
let attenteNatif = 0;
const pont = (window as unknown as { __KORVAL_NATIF__: { invoquer(n: string, a: unknown): Promise<unknown> } })
  .__KORVAL_NATIF__;
const invoquer = pont.invoquer;
(window as unknown as { __KORVAL_NATIF__: unknown }).__KORVAL_NATIF__ = {
  async invoquer(nom: string, args: unknown) {
    const t0 = performance.now();
    try {
      return await invoquer(nom, args);
    } finally {
      attenteNatif += performance.now() - t0;
    }
  },
};

const banc = {
  /** Fills the tables and the accounts; resolves with the snapshot's size in bytes. */
  async preparer(n: number): Promise<number> {
    const db = await ouvrirBase();
    for (const [i, module] of MODULES.entries()) {
      const tx = db.transaction(module.table, 'readwrite');
      await tx.store.clear();
      for (const f of genererFiches(module, Math.floor(n / MODULES.length), 42 + i)) void tx.store.put(f);
      await tx.done;
    }
    await ecrireCompte(compte('proprietaire', 'proprietaire'));
    await ecrireCompte(compte('infirmiere', 'gestionnaire'));
    modifierEtatEquipe({ compteConnecte: compte('proprietaire', 'proprietaire') });
    for (const m of MODULES) await lireFiches(m.table); // the dashboard's count warms the copies
    return new Blob([await construireSnapshotWifi()]).size;
  },
  async demarrer(): Promise<string> {
    const r = await coordinateurWifi().basculer();
    coordinateurWifi().arreter(); // timed cycles are run one by one
    return r.message;
  },
  /** One cycle; `sansReutilisation` rebuilds the snapshot from nothing, as written. */
  async cycle(sansReutilisation = false): Promise<{ total: number; natif: number }> {
    if (sansReutilisation) {
      oublierSnapshot();
      coordinateurWifi().oublierTablesDeLHote();
    }
    attenteNatif = 0;
    const t0 = performance.now();
    if (!(await coordinateurWifi().cycleTirage())) throw new Error('cycle échoué');
    return { total: performance.now() - t0, natif: attenteNatif };
  },
  /** Building the snapshot alone, kept or from nothing. */
  async construire(sansReutilisation = false): Promise<number> {
    if (sansReutilisation) oublierSnapshot();
    const t0 = performance.now();
    await construireSnapshotWifi();
    return performance.now() - t0;
  },
  /** What the desktop shell's bridge does with a full publication before it leaves the page:
   *  one JSON text of the command and its arguments (the snapshot escaped inside it). */
  async serialiserPourLePont(): Promise<number> {
    const snapshotJson = await construireSnapshotWifi();
    const t0 = performance.now();
    JSON.stringify({ nom: 'maj_snapshot_wifi', args: { snapshotJson } });
    return performance.now() - t0;
  },
  /** The application's own 2-second timer, as after start-up with the host running. */
  async armer(): Promise<void> {
    await creerCoordinateurWifi().demarrer();
  },
  /** A 2-second timer that rebuilds the whole snapshot every time (the written behaviour). */
  armerSansReutilisation(): void {
    minuterieEcrite = setInterval(() => {
      oublierSnapshot();
      coordinateurWifi().oublierTablesDeLHote();
      void coordinateurWifi().cycleTirage();
    }, 2000);
  },
  /** Whether the principal's store holds that record (a device's change has arrived). */
  async contient(table: string, id: string): Promise<boolean> {
    return !!(await lireFiche(table, id));
  },
  desarmer(): void {
    coordinateurWifi().arreter();
    if (minuterieEcrite) clearInterval(minuterieEcrite);
    minuterieEcrite = null;
  },
};

(window as unknown as { korvalBanc: typeof banc }).korvalBanc = banc;
document.body.dataset.pret = '1';
