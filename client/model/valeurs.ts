// Small checks every layer makes on values it did not build: a thrown value's text, and
// whether a parsed value is a plain object to read members from.

/** The message of an Error, else the value as text. */
export const texteErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/** An object that is neither null nor an array. */
export const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
