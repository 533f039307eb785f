// Harness of the backup and package benchmark: the real backup window and package buttons
// over the real store, a filler of n records, and observers of what the user sees (the
// progress line) and of the page's longest uninterrupted task.
import { render } from 'preact';
import { useState } from 'preact/hooks';
import { MODULES } from '../../client/model/catalogue';
import type { Fiche } from '../../client/model/types';
import { lireFiches, oublierCopieTable, STRUCTURE_DEFAUT } from '../../client/store';
import { ouvrirBase } from '../../client/store/base';
import { BlocPaquets } from '../../client/ui/conflits/BlocPaquets';
import { DialogueSauvegarde, type ModeSauvegarde } from '../../client/ui/parametres/DialogueSauvegarde';
import { creerSauvegardesAuto } from '../../client/sync';
import type { DossiersSauvegarde } from '../../client/platform/dossiersSauvegarde';
import { genererFiches } from '../fixtures';
import '../../client/ui/styles/jetons.css';
import '../../client/ui/styles/composants.css';
import '../../client/ui/styles/coquille.css';
import '../../client/ui/styles/barres.css';
import '../../client/ui/styles/adaptations.css';
import '../../client/ui/styles/portes.css';
import '../../client/ui/styles/ecrans.css';
import '../../client/ui/parametres/parametres.css';

let tacheMax = 0;
new PerformanceObserver((liste) => {
  for (const e of liste.getEntries()) tacheMax = Math.max(tacheMax, e.duration);
}).observe({ type: 'longtask', buffered: false });

// Steps as the progress line shows them (from half a second on), with their start times.
let etapes: [number, string][] = [];
new MutationObserver(() => {
  const ligne = document.querySelector('.korval-progression span');
  if (!ligne) return;
  document.body.dataset.progression = '1';
  const texte = ligne.textContent ?? '';
  if (etapes.at(-1)?.[1] !== texte) etapes.push([performance.now(), texte]);
}).observe(document.body, { childList: true, subtree: true, characterData: true });

function message(texte: string) {
  etapes.push([performance.now(), 'fin']);
  document.body.dataset.message = texte;
}

async function ecrire(table: string, fiches: Fiche[]) {
  const db = await ouvrirBase();
  const tx = db.transaction(table, 'readwrite');
  await tx.store.clear();
  for (const f of fiches) void tx.store.put(f);
  await tx.done;
  oublierCopieTable(table);
}

const par = (n: number) => Math.floor(n / MODULES.length);

const banc = {
  /** n records spread over the five tables (ids 0..n/5-1 in each). */
  async remplir(n: number) {
    for (const m of MODULES) await ecrire(m.table, genererFiches(m, par(n), 7));
  },
  async compter() {
    let n = 0;
    for (const m of MODULES) n += (await lireFiches(m.table)).length;
    return n;
  },
  /** A package of n records: the first half newer versions of stored ids, the rest new ids. */
  paquet(n: number): string {
    const tables: Record<string, Fiche[]> = {};
    for (const m of MODULES) {
      tables[m.table] = genererFiches(m, par(n), 99).map((f, i) =>
        i < par(n) / 2
          ? { ...f, version_enregistrement: 9 }
          : { ...f, id: `20000000-0000-4000-8000-${String(i).padStart(12, '0')}` },
      );
    }
    return JSON.stringify(
      { version_format: 1, appareil_emetteur: 'SNT-BANC', genere_le: new Date().toISOString(), tables, tombstones: [] },
      null,
      2,
    );
  },
  /** Duration of each step seen, in ms. */
  etapes: () => etapes.slice(0, -1).map(([t, texte], i) => `${texte} ${Math.round(etapes[i + 1]![0] - t)} ms`),
  reinitialiser() {
    tacheMax = 0;
    etapes = [];
    delete document.body.dataset.progression;
    delete document.body.dataset.message;
  },
  tacheMax: () => tacheMax,
  /** One automatic sealed backup of the store as it is, into a folder held in memory (the
   *  native commands' part is the shell's); the phrase is set beforehand, outside the timing.
   *  Gives the duration, the file size and whether it was checked. */
  async sauvegardeAuto(phrase: string) {
    const fichiers = new Map<string, string>();
    const dossiers: DossiersSauvegarde = {
      disponible: () => true,
      supports: async () => [],
      ecrire: async (_l, nom, b64) => (fichiers.set(nom, b64), nom),
      lire: async (_l, nom) => fichiers.get(nom)!,
      lister: async () => [...fichiers].map(([nom, b64]) => ({ nom, taille: (b64.length / 4) * 3 })),
      supprimer: async (_l, nom) => void fichiers.delete(nom),
    };
    const service = creerSauvegardesAuto({ dossiers, structure: () => STRUCTURE_DEFAUT, repeter: () => () => {} });
    await service.definirPhrase(phrase);
    tacheMax = 0;
    const t0 = performance.now();
    const r = await service.sauvegarder();
    const duree = performance.now() - t0;
    const [b64] = [...fichiers.values()];
    return { duree, ok: r.ok, message: r.message, taille: b64 ? (b64.length / 4) * 3 : 0, tache: tacheMax };
  },
};
(window as unknown as { bancSauvegarde: typeof banc }).bancSauvegarde = banc;

function Banc() {
  const [mode, setMode] = useState<ModeSauvegarde | null>(null);
  return (
    <div class="korval-carte korval-param-carte">
      <div class="korval-param-actions">
        <button type="button" class="korval-bouton primaire" onClick={() => setMode({ mode: 'export' })}>
          Exporter sauvegarde AES-256-GCM
        </button>
        <label class="korval-bouton">
          Restaurer sauvegarde
          <input
            id="choix-restauration"
            type="file"
            class="korval-visuellement-cache"
            onChange={async (e) => {
              const f = e.currentTarget.files?.[0];
              e.currentTarget.value = '';
              if (f) setMode({ mode: 'restauration', texte: await f.text() });
            }}
          />
        </label>
      </div>
      <BlocPaquets utilisateur="banc" onMessage={message} />
      {mode && (
        <DialogueSauvegarde
          etat={mode}
          structure={STRUCTURE_DEFAUT}
          utilisateur="banc"
          onFermer={() => setMode(null)}
          onTermine={(texte) => {
            setMode(null);
            message(texte);
          }}
        />
      )}
    </div>
  );
}

render(<Banc />, document.getElementById('app')!);
document.body.dataset.pret = '1';
