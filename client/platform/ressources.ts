// Files shipped beside the page (fonts, publisher images): read through the page's own
// origin. Kept here so that only the platform layer touches the network API.

/** Fetches a file served with the application; rejects when the request itself fails. */
export function chargerRessource(adresse: string): Promise<Response> {
  return fetch(adresse);
}

/** The file as text; never throws: a file that cannot be read comes back as undefined. */
export async function lireRessourceTexte(adresse: string): Promise<string | undefined> {
  try {
    const reponse = await chargerRessource(adresse);
    return reponse.ok ? await reponse.text() : undefined;
  } catch {
    return undefined;
  }
}
