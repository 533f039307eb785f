// Long operations that replace or merge data (a restore, an import, a package): while one
// runs, nothing else may read the tables as a whole, since it would catch them half-written.
// The automatic backup asks here before it starts.
const enCours = new Map<symbol, string>();

/** Marks an operation as running until the returned function is called (once is enough). */
export function commencerOperation(nom: string): () => void {
  const jeton = Symbol(nom);
  enCours.set(jeton, nom);
  return () => void enCours.delete(jeton);
}

/** Runs `f` marked as the operation `nom`. */
export async function pendantOperation<T>(nom: string, f: () => Promise<T>): Promise<T> {
  const finir = commencerOperation(nom);
  try {
    return await f();
  } finally {
    finir();
  }
}

/** The name of a running operation, or null. */
export const operationEnCours = (): string | null => enCours.values().next().value ?? null;
