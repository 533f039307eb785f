// Requests of a secondary device to the LAN host that served its page (same origin). A phone
// on a weak Wi-Fi sees hosts that vanish, stall or cut an answer short: every request has a
// deadline that covers the whole body, and the caller gets either the complete answer or a
// plain "not reached", never part of a body.
import { stockageLocal } from './stockage';

export interface RequeteHote {
  methode?: 'GET' | 'POST';
  /** Sent as JSON text. */
  corps?: unknown;
  jeton?: string;
  /** If-None-Match: the ETag of the answer the caller already holds. */
  siAucun?: string;
}

export type ReponseHote =
  | { atteint: true; statut: number; typeContenu: string; texte: string; etag: string }
  | { atteint: false; raison: 'injoignable' | 'delai' | 'interrompue' };

/** Local-storage key a developer (or a test) may set to shorten the deadline, in ms. */
const CLE_DELAI_REQUETE = 'korval-wifi-delai-requete-ms';
const DELAI_REQUETE_DEFAUT_MS = 8_000;

function delaiRequete(): number {
  const lu = Number(stockageLocal.lire(CLE_DELAI_REQUETE));
  return Number.isFinite(lu) && lu >= 200 && lu <= 120_000 ? lu : DELAI_REQUETE_DEFAUT_MS;
}

export async function requeteHote(chemin: string, r: RequeteHote = {}): Promise<ReponseHote> {
  const methode = r.methode ?? 'GET';
  const entetes: Record<string, string> = { Accept: 'application/json' };
  if (r.jeton) entetes.Authorization = `Bearer ${r.jeton}`;
  if (r.corps !== undefined) entetes['Content-Type'] = 'application/json';
  if (r.siAucun) entetes['If-None-Match'] = r.siAucun;
  const arret = new AbortController();
  let expire = false;
  const minuterie = setTimeout(() => {
    expire = true;
    arret.abort();
  }, delaiRequete());
  let entetesRecus = false;
  try {
    const reponse = await fetch(chemin, {
      method: methode,
      headers: entetes,
      body: r.corps === undefined ? undefined : JSON.stringify(r.corps),
      cache: methode === 'GET' ? 'no-store' : 'default',
      signal: arret.signal,
      credentials: 'omit',
    });
    entetesRecus = true;
    // A connection closed before the announced length makes this read fail.
    const texte = await reponse.text();
    return {
      atteint: true,
      statut: reponse.status,
      typeContenu: reponse.headers.get('content-type') ?? '',
      texte,
      etag: reponse.headers.get('etag') ?? '',
    };
  } catch {
    return { atteint: false, raison: expire ? 'delai' : entetesRecus ? 'interrompue' : 'injoignable' };
  } finally {
    clearTimeout(minuterie);
  }
}
