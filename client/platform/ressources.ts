// The application's own files beside the page (publisher images and the like), read as text.
// Never throws: a file that cannot be read comes back as undefined.
export async function lireRessourceTexte(adresse: string): Promise<string | undefined> {
  try {
    const reponse = await fetch(adresse);
    return reponse.ok ? await reponse.text() : undefined;
  } catch {
    return undefined;
  }
}
