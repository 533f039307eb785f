// The LAN host's routes as a secondary device calls them. Every answer is read whole and
// parsed before anyone looks at it: a body that is not a JSON object is "illisible", and a
// host that cannot be reached (or stops answering before the deadline) is "injoignable".
import { requeteHote, type RequeteHote } from '../../platform/reseau';

export type Corps = Record<string, unknown>;

export type Appel =
  | { etat: 'reponse'; statut: number; typeContenu: string; corps: Corps; etag?: string }
  | { etat: 'illisible'; statut: number; typeContenu: string }
  | { etat: 'injoignable'; raison: 'injoignable' | 'delai' | 'interrompue' };

export type Transport = (chemin: string, r?: RequeteHote) => Promise<Appel>;

export function lireCorps(texte: string): Corps | null {
  try {
    const v: unknown = JSON.parse(texte);
    return v && typeof v === 'object' && !Array.isArray(v) ? (v as Corps) : null;
  } catch {
    return null;
  }
}

export const transportHote: Transport = async (chemin, r) => {
  const rep = await requeteHote(chemin, r);
  if (!rep.atteint) return { etat: 'injoignable', raison: rep.raison };
  // "Not modified" has no body: what the device holds stands.
  if (rep.statut === 304)
    return { etat: 'reponse', statut: 304, typeContenu: rep.typeContenu, corps: {}, etag: rep.etag };
  const corps = lireCorps(rep.texte);
  if (!corps) return { etat: 'illisible', statut: rep.statut, typeContenu: rep.typeContenu };
  return { etat: 'reponse', statut: rep.statut, typeContenu: rep.typeContenu, corps, etag: rep.etag };
};

let transport: Transport = transportHote;

/** Tests put a fake host in place (null restores the real one). */
export function definirTransport(t: Transport | null): void {
  transport = t ?? transportHote;
}

export const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
export const vrai = (v: unknown): boolean => v === true;

export const lireInfoHote = () => transport('/api/wifi/info');

export const rejoindreEquipe = (code: string, libelle: string) =>
  transport('/api/wifi/rejoindre', { methode: 'POST', corps: { code: code.trim(), device_label: libelle } });

export const lireSel = (identifiant: string) =>
  transport(`/api/wifi/salt?identifiant=${encodeURIComponent(identifiant.trim().toLowerCase())}`);

export interface DemandeConnexion {
  identifiant: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  code_invite: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
  device_label: string;
  /** The credential this device was given at an earlier sign-in to this account ('' when none). */
  jeton_appareil: string;
}

export const connecterCollaborateur = (d: DemandeConnexion) =>
  transport('/api/wifi/login', { methode: 'POST', corps: d });

/** What the device holds of the host's snapshot, to ask only for what changed since. */
export interface RepereSnapshot {
  demarrage: string;
  revision: number;
  etag: string;
}

/** The whole snapshot, or with a marker, "not modified" (304) or only what changed since it. */
export const lireSnapshot = (jeton: string, repere: RepereSnapshot | null = null) =>
  repere
    ? transport(`/api/wifi/snapshot?depuis=${encodeURIComponent(`${repere.demarrage}.${repere.revision}`)}`, {
        jeton,
        ...(repere.etag ? { siAucun: repere.etag } : {}),
      })
    : transport('/api/wifi/snapshot', { jeton });

export const envoyerMutation = (jeton: string, changement: object, force: boolean) =>
  transport('/api/wifi/mutate', { methode: 'POST', corps: { ...changement, force }, jeton });

/** Every error is ignored: the token is already forgotten on this side. */
export async function deconnecterWifi(jeton: string): Promise<void> {
  await transport('/api/wifi/logout', { methode: 'POST', jeton });
}
