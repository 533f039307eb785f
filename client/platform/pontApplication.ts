// The native bridge of the app-mode window (Microsoft Edge on Windows, Chromium on Linux):
// the program serves the page on its own loopback port and answers native calls on the same
// origin, to the holder of the secret it put in the page's address at launch. The secret
// leaves the address at once (kept for reloads in this window's session storage only); a
// page opened in an ordinary browser has none, so it gets no bridge and uses its fallbacks.
import type { Stockage } from './stockage';

const MOTIF_FRAGMENT = /^#korval-pont=([0-9a-f]{64})$/;
const CLE_SECRET = 'korval-pont';
const MSG_PROGRAMME_ABSENT = 'Le programme KORVAL ne répond plus : fermez cette fenêtre et relancez-le.';

export interface AdressePage {
  fragment: string; // location.hash
  sansFragment: string; // path and query, to put back in place of the full address
  remplacer(adresse: string): void; // history.replaceState
}

type Fetch = (url: string, init: RequestInit) => Promise<Response>;

/** The launch secret: taken from the address (which loses it), or kept from earlier in this window. */
export function lireSecretPont(adresse: AdressePage, stockage: Stockage): string | undefined {
  const secret = MOTIF_FRAGMENT.exec(adresse.fragment)?.[1];
  if (secret !== undefined) {
    stockage.ecrire(CLE_SECRET, secret);
    adresse.remplacer(adresse.sansFragment);
    return secret;
  }
  const garde = stockage.lire(CLE_SECRET);
  return garde && /^[0-9a-f]{64}$/.test(garde) ? garde : undefined;
}

async function poster(envoyer: Fetch, secret: string, chemin: string, corps: unknown): Promise<unknown> {
  let reponse: Response;
  try {
    reponse = await envoyer(chemin, {
      method: 'POST',
      headers: { Authorization: `Bearer ${secret}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(corps),
      cache: 'no-store',
    });
  } catch {
    throw new Error(MSG_PROGRAMME_ABSENT);
  }
  const texte = await reponse.text();
  try {
    return JSON.parse(texte) as unknown;
  } catch {
    throw new Error(MSG_PROGRAMME_ABSENT);
  }
}

/** invoquer(nom, args) over HTTP, with the shell's answer format {ok, valeur | erreur}. */
export function invoquerParHttp(envoyer: Fetch, secret: string) {
  return async (nom: string, args: Record<string, unknown>): Promise<unknown> => {
    const reponse = (await poster(envoyer, secret, '/__korval/pont', { nom: String(nom), args })) as {
      ok?: boolean;
      valeur?: unknown;
      erreur?: string;
    };
    if (reponse.ok === true) return reponse.valeur ?? null;
    throw new Error(typeof reponse.erreur === 'string' ? reponse.erreur : MSG_PROGRAMME_ABSENT);
  };
}

const FonctionAsync = Object.getPrototypeOf(async () => undefined).constructor as new (
  corps: string,
) => () => Promise<unknown>;

/**
 * Tells the program the page has loaded; runs the scripts it hands back (its developer hook,
 * see shell/app/main.cc) and returns each result as JSON text, or the error's text.
 */
export async function annoncerPageChargee(envoyer: Fetch, secret: string): Promise<void> {
  const { scripts } = (await poster(envoyer, secret, '/__korval/pret', {})) as {
    scripts?: { id: number; corps: string }[];
  };
  for (const { id, corps } of scripts ?? []) {
    let ok = true;
    let resultat: string;
    try {
      resultat = JSON.stringify(await new FonctionAsync(corps)()) ?? 'null';
    } catch (e) {
      ok = false;
      resultat = e instanceof Error ? e.message : String(e);
    }
    await poster(envoyer, secret, '/__korval/resultat', { id, ok, resultat });
  }
}
