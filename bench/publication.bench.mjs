// The publication command (maj_snapshot_wifi) of a 2.45 MB snapshot through the host tool, as
// the principal sends it: from the line written to the answer read. Three kinds of publication
// (the same snapshot again, one record changed, every record changed), several passes each,
// printed against the goal with the machine's load. Loopback only; asserts nothing.
//   node bench/publication.bench.mjs [--hote build/lanhost/korval-hote-dev] [--avant OTHER_BINARY]
//                                    [--tours 7]
// With --avant, another build of the tool (for example the previous commit's) is measured in
// the same passes, taking turns with this one.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { performance } from 'node:perf_hooks';
import { snapshotDeBanc } from './snapshotBanc.mjs';

const args = process.argv.slice(2);
const option = (nom, defaut) => {
  const i = args.indexOf(nom);
  return i >= 0 ? args[i + 1] : defaut;
};
const HOTE = resolve(option('--hote', 'build/lanhost/korval-hote-dev'));
const AVANT = option('--avant', null);
const TOURS = Number(option('--tours', '7'));
const OBJECTIF_MS = 50;

for (const binaire of [HOTE, AVANT].filter(Boolean))
  if (!existsSync(binaire)) {
    console.error(`Hôte introuvable : ${binaire} (construire d'abord : bash scripts/preparer.sh)`);
    process.exit(1);
  }

// 5 000 records over five tables, ~2.45 MB once written: the same data as bench/hote.bench.mjs.
const base = snapshotDeBanc();
const modifie = (changer) => {
  const copie = structuredClone(base);
  changer(copie.tables);
  return JSON.stringify(copie);
};
// Each pass publishes something other than the previous pass did (but the same snapshot).
const CAS = [
  ['le même snapshot republié', () => JSON.stringify(base)],
  ['une fiche modifiée', (tour) => modifie((t) => (t.consultations[10].notes = `modifiée au tour ${tour}`))],
  [
    'toutes les fiches modifiées',
    (tour) =>
      modifie((t) => {
        for (const liste of Object.values(t))
          for (const f of liste) f.modifie_le = `2026-03-${10 + tour}T09:00:00.000Z`;
      }),
  ],
];

const dossier = mkdtempSync(join(tmpdir(), 'korval-bench-publication-'));
const enfants = [];
process.on('exit', () => {
  for (const e of enfants) e.kill('SIGKILL');
  rmSync(dossier, { recursive: true, force: true });
});

// CPU time the host's threads have run, in ms (Linux's schedstat, in ns): unlike the time from
// line to answer, it does not grow with the load of a shared machine.
function tempsProcesseur(pid) {
  let ns = 0;
  try {
    for (const tache of readdirSync(`/proc/${pid}/task`))
      ns += Number(readFileSync(`/proc/${pid}/task/${tache}/schedstat`, 'utf8').split(' ')[0]);
  } catch {
    return NaN;
  }
  return ns / 1e6;
}

async function demarrer(binaire) {
  const donneesHote = mkdtempSync(join(dossier, 'etat-'));
  const proc = spawn(binaire, [], {
    env: { ...process.env, KORVAL_HOTE_LOOPBACK: '1', KORVAL_LOCALAPPDATA: donneesHote, XDG_DATA_HOME: donneesHote },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  enfants.push(proc);
  const attente = [];
  createInterface({ input: proc.stdout }).on('line', (l) => attente.shift()?.(JSON.parse(l)));
  const envoyer = (ligne) =>
    new Promise((ok) => {
      attente.push(ok);
      proc.stdin.write(ligne);
    });
  const r = await envoyer(
    JSON.stringify({ commande: 'demarrer_serveur_wifi', port: 0, snapshotJson: JSON.stringify(base) }) + '\n',
  );
  if (!r.ok) throw new Error(`démarrage refusé : ${r.erreur}`);
  return {
    /** ms from the line written to the answer read, and the host's CPU ms meanwhile; the
     *  answer must be a success. */
    async chronometrer(ligne) {
      const processeur = tempsProcesseur(proc.pid);
      const t = performance.now();
      const reponse = await envoyer(ligne);
      const ms = performance.now() - t;
      if (!reponse.ok) throw new Error(`publication refusée : ${reponse.erreur}`);
      return { ms, processeur: tempsProcesseur(proc.pid) - processeur };
    },
  };
}

const mediane = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const verdict = (l) =>
  mediane(l) >= OBJECTIF_MS
    ? 'NON atteint'
    : Math.max(...l) < OBJECTIF_MS
      ? 'atteint à chaque passe'
      : 'atteint en médiane';
const resume = (mesures) => {
  const l = mesures.map((m) => m.ms);
  const p = mesures.map((m) => m.processeur);
  return (
    `médiane ${mediane(l).toFixed(1)} ms, écart ${Math.min(...l).toFixed(1)}–${Math.max(...l).toFixed(1)} ms ` +
    `(${l.map((v) => v.toFixed(0)).join(' ')}) → objectif < ${OBJECTIF_MS} ms : ${verdict(l)} ; ` +
    `processeur de l'hôte médiane ${mediane(p).toFixed(1)} ms (${Math.min(...p).toFixed(1)}–${Math.max(...p).toFixed(1)})`
  );
};

const charge = () =>
  loadavg()
    .map((c) => c.toFixed(1))
    .join(' / ');
const chargeDebut = charge();
const hotes = [['après', await demarrer(HOTE)]];
if (AVANT) hotes.push(['avant', await demarrer(resolve(AVANT))]);
const mesures = new Map(hotes.map(([nom]) => [nom, CAS.map(() => [])]));
const transport = new Map(hotes.map(([nom]) => [nom, []]));
for (let tour = 0; tour < TOURS; tour++) {
  for (const [i, [, snapshot]] of CAS.entries()) {
    const ligne = JSON.stringify({ commande: 'maj_snapshot_wifi', snapshotJson: snapshot(tour) }) + '\n';
    for (const [nom, hote] of tour % 2 ? [...hotes].reverse() : hotes)
      mesures.get(nom)[i].push(await hote.chronometrer(ligne));
  }
  // The same line with a command that does nothing with it: what carrying and reading it costs.
  const ligne = JSON.stringify({ commande: 'etat_serveur_wifi', snapshotJson: JSON.stringify(base) }) + '\n';
  for (const [nom, hote] of hotes) transport.get(nom).push(await hote.chronometrer(ligne));
}

console.log(`Publication d'un snapshot de ${(JSON.stringify(base).length / 1e6).toFixed(2)} Mo, 5 000 fiches,`);
console.log(`de la ligne écrite à la réponse lue, ${TOURS} passes ; charge de la machine ${chargeDebut} → ${charge()}`);
for (const [nom] of hotes) {
  console.log(`${nom} (${nom === 'après' ? HOTE : AVANT}) :`);
  for (const [i, [cas]] of CAS.entries()) console.log(`  ${cas.padEnd(28)} ${resume(mesures.get(nom)[i])}`);
  const t = transport.get(nom);
  console.log(
    `  ${'(la même ligne, sans publier)'.padEnd(28)} médiane ${mediane(t.map((m) => m.ms)).toFixed(1)} ms ; ` +
      `processeur de l'hôte ${mediane(t.map((m) => m.processeur)).toFixed(1)} ms`,
  );
}
process.exit(0);
