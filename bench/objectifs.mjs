// Figures over several passes, each against its goal, with the machine's load: a reader sees at
// once what is met. Shared by the benchmarks that have goals.
import { cpus, loadavg } from 'node:os';

/** Median, lowest and highest of a list of numbers. */
export function resume(valeurs) {
  const l = [...valeurs].sort((a, b) => a - b);
  return { mediane: l[Math.floor(l.length / 2)], min: l[0], max: l[l.length - 1] };
}

/** The machine's load averaged over 1 minute, with the number of cores for scale. */
export function charge() {
  return loadavg()[0];
}

export const texteCharge = (l) => `${l.toFixed(2)} sur ${cpus().length} cœurs`;

const ms = (v) => `${v.toFixed(1)} ms`;

/**
 * One line: the median of the passes and their spread, then the goal and whether it is met.
 * `objectif` is a number of ms the figure must stay under; absent, the figure is shown alone.
 */
export function ligne(libelle, valeurs, objectif) {
  const { mediane, min, max } = resume(valeurs);
  const mesure = `${ms(mediane)} (${ms(min)} – ${ms(max)}, ${valeurs.length} passe${valeurs.length > 1 ? 's' : ''})`;
  if (objectif === undefined) return `  ${libelle.padEnd(44)} ${mesure}`;
  const atteint = mediane < objectif;
  return `${atteint ? '✔' : '✘'} ${libelle.padEnd(44)} ${mesure} — objectif < ${objectif} ms : ${atteint ? 'atteint' : 'NON atteint'} (× ${(mediane / objectif).toFixed(2)})`;
}
