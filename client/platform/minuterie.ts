// Timers, behind the platform layer like the clock, so that tests can drive them.

export type Repeter = (f: () => void, ms: number) => () => void;

/** Milliseconds from an arbitrary origin that only move forward: for pacing work, not dates. */
export function chronometreMs(): number {
  return typeof performance === 'object' ? performance.now() : Date.now();
}

/** Calls `f` every `ms` milliseconds until the returned function is called. */
export const repeter: Repeter = (f, ms) => {
  const id = setInterval(f, ms);
  return () => clearInterval(id);
};
