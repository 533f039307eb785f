// The clock every store operation reads. Tests replace it to pin instants or to make two
// operations share one millisecond.
let source: () => Date = () => new Date();

export function maintenant(): Date {
  return source();
}

export function definirHorloge(fn: () => Date): void {
  source = fn;
}

export function reinitialiserHorloge(): void {
  source = () => new Date();
}
