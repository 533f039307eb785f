// The pending conflict list (`conflitsEnAttente`), held in memory for the life of the page:
// producers append at the end, the conflict window always works on the first. Settling a
// package conflict (or a Wi-Fi one away from a LAN host) writes the chosen version numbered
// above both sides, so that the next package sent the other way replaces the other copy by
// the ordinary merge rule. A Wi-Fi conflict on a signed-in secondary device is handed to the
// resolver that the secondary-device client registers.
import type { Fiche } from '../model/types';
import { uuid } from '../platform/crypto';
import { maintenant } from '../platform/horloge';
import { instantIso } from '../model/dates';
import { ajouterJournal, ecrireFichesTelles } from '../store';
import { versionDe } from './validation';

export interface ConflitSync {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: 'paquet' | 'wifi';
}

export type ChoixConflit = 'local' | 'distant';

let conflitsEnAttente: readonly ConflitSync[] = [];
const abonnes = new Set<(liste: readonly ConflitSync[]) => void>();

function publier(liste: readonly ConflitSync[]): void {
  conflitsEnAttente = liste;
  for (const f of abonnes) f(liste);
}

export function lireConflits(): readonly ConflitSync[] {
  return conflitsEnAttente;
}

/** Appends behind those already waiting (the one shown stays first). */
export function ajouterConflits(nouveaux: readonly ConflitSync[]): void {
  if (nouveaux.length) publier([...conflitsEnAttente, ...nouveaux]);
}

/** "Reporter" and the back action: every pending conflict is dropped, nothing is written. */
export function viderConflits(): void {
  if (conflitsEnAttente.length) publier([]);
}

/** Calls `f` with the list after every change; returns the unsubscription. */
export function ecouterConflits(f: (liste: readonly ConflitSync[]) => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

// Messages of the synchronisation work meant for the banner of the team screen, where
// packages are imported.
const auditeurs = new Set<(message: string) => void>();

function publierMessageSync(message: string): void {
  for (const f of auditeurs) f(message);
}

export function ecouterMessagesSync(f: (message: string) => void): () => void {
  auditeurs.add(f);
  return () => auditeurs.delete(f);
}

/** The secondary device's way to settle a Wi-Fi conflict (forced resend, queue clean-up,
 *  refresh); registered while it is signed in to a LAN host, null otherwise. */
export type ResolveurWifi = (conflit: ConflitSync, choix: ChoixConflit) => Promise<void>;
let resolveurWifi: ResolveurWifi | null = null;

export function definirResolveurWifi(f: ResolveurWifi | null): void {
  resolveurWifi = f;
}

/** The record written when `choix` is kept: that side's members, numbered above both sides. */
function versionRetenue(conflit: ConflitSync, choix: ChoixConflit, instant: Date, opUuid: string): Fiche {
  const v = Math.max(versionDe(conflit.local), versionDe(conflit.distant)) + 1;
  const base = choix === 'local' ? conflit.local : conflit.distant;
  return { ...base, id: conflit.id, version_enregistrement: v, op_uuid: opUuid, modifie_le: instantIso(instant) };
}

export type ResultatResolution = { ok: true; message?: string } | { ok: false; message: string };

let enCours = false;

/**
 * Settles `conflit` (the first pending one) with `choix`, then removes it from the list. If
 * writing fails the conflict stays first, nothing is journalled, and the result says why.
 * One resolution at a time: a second call while one runs is refused.
 */
export async function resoudreConflit(
  conflit: ConflitSync,
  choix: ChoixConflit,
  utilisateur: string,
): Promise<ResultatResolution> {
  if (enCours) return { ok: false, message: 'Une résolution de conflit est déjà en cours.' };
  enCours = true;
  try {
    let message: string | undefined;
    if (conflit.source === 'wifi' && resolveurWifi) {
      await resolveurWifi(conflit, choix);
    } else {
      const fiche = versionRetenue(conflit, choix, maintenant(), uuid());
      try {
        await ecrireFichesTelles(conflit.table, [fiche]);
      } catch (e) {
        return {
          ok: false,
          message: `La version choisie n'a pas pu être enregistrée : ${e instanceof Error ? e.message : String(e)}`,
        };
      }
      try {
        await ajouterJournal(
          utilisateur || 'proprietaire',
          choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT',
          `${conflit.table}:${conflit.id}`,
          `version=${String(fiche.version_enregistrement)}`,
        );
      } catch {
        /* the record is settled; a journal that refuses an append is reported by its own check */
      }
      message = `Conflit résolu sur ${conflit.id.slice(0, 10)} (${
        choix === 'local' ? 'version locale conservée' : 'version distante appliquée'
      }).`;
      publierMessageSync(message);
    }
    const rang = conflitsEnAttente.indexOf(conflit);
    if (rang >= 0) publier([...conflitsEnAttente.slice(0, rang), ...conflitsEnAttente.slice(rang + 1)]);
    return { ok: true, message };
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : String(e) };
  } finally {
    enCours = false;
  }
}
