// CPU time the browser's own processes (everything Chromium starts but its page renderers:
// the browser process, where IndexedDB runs, and its utility processes) have used so far, read
// from /proc. A busy shared machine stretches elapsed times far more than CPU times, so a save's
// cost in the IndexedDB process is compared through this figure. Linux only; elsewhere NaN.
import { readFileSync, readdirSync } from 'node:fs';

const TICKS_PAR_SECONDE = 100;

function lire(chemin) {
  try {
    return readFileSync(chemin, 'utf8');
  } catch {
    return null;
  }
}

/** Milliseconds of CPU (user + system) of this Node process's descendants that are not renderers. */
export function cpuNavigateurMs() {
  const proc = new Map();
  let liste;
  try {
    liste = readdirSync('/proc');
  } catch {
    return NaN;
  }
  for (const nom of liste) {
    if (!/^\d+$/.test(nom)) continue;
    const stat = lire(`/proc/${nom}/stat`);
    if (!stat) continue;
    // Fields after the command name, which may itself hold spaces and parentheses.
    const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    proc.set(Number(nom), { parent: Number(champs[1]), ticks: Number(champs[11]) + Number(champs[12]) });
  }
  let ticks = 0;
  for (const [pid, { ticks: t }] of proc) {
    let ancetre = proc.get(pid)?.parent;
    while (ancetre && ancetre !== process.pid) ancetre = proc.get(ancetre)?.parent;
    if (ancetre !== process.pid) continue;
    if ((lire(`/proc/${pid}/cmdline`) ?? '').includes('--type=renderer')) continue;
    ticks += t;
  }
  return (ticks * 1000) / TICKS_PAR_SECONDE;
}
