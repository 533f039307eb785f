// What the team screen and the LAN coordination share on the principal: the LAN state as the
// shell last reported it, the invitation list in memory, the invitation on display, the
// settings in memory and the name journal entries are written under. Screens subscribe to be
// told when any of it changes; nothing here touches the store.
import { STRUCTURE_DEFAUT, type Compte, type Structure } from '../store';
import type { Invitation } from './invitations';

export const PORT_WIFI_DEFAUT = 47820;
export const PERIODE_TIRAGE_MS = 2000;

export interface SessionWifi {
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

/** A device that keeps failing to sign in, as the host reports it to the owner. */
export interface TentativeWifi {
  /** What the owner blocks: "adresse:…" or "appareil:…". */
  cle: string;
  identifiant: string;
  appareil: string;
  adresse: string;
  echecs: number;
  dernier_ms: number;
  bloque: boolean;
}

export interface EtatWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
  /** The host's last write to its state file failed: devices' changes are refused (503). */
  ecriture_impossible: boolean;
  tentatives: TentativeWifi[];
}

export const ETAT_WIFI_ARRETE: Readonly<EtatWifi> = Object.freeze({
  actif: false,
  ip: '127.0.0.1',
  port: PORT_WIFI_DEFAUT,
  url_base: '',
  sessions: [],
  revision: 0,
  ecriture_impossible: false,
  tentatives: [],
});

/** The shell's report read over the stopped state: missing or mistyped members keep it. */
export function etatWifiDepuis(brut: unknown, precedent: EtatWifi = ETAT_WIFI_ARRETE): EtatWifi {
  const o = typeof brut === 'object' && brut !== null ? (brut as Record<string, unknown>) : {};
  return {
    actif: o.actif === true,
    ip: typeof o.ip === 'string' ? o.ip : precedent.ip,
    port: typeof o.port === 'number' ? o.port : precedent.port,
    url_base: typeof o.url_base === 'string' ? o.url_base : precedent.url_base,
    sessions: Array.isArray(o.sessions) ? (o.sessions as SessionWifi[]) : precedent.sessions,
    revision: typeof o.revision === 'number' ? o.revision : precedent.revision,
    ecriture_impossible:
      typeof o.ecriture_impossible === 'boolean' ? o.ecriture_impossible : precedent.ecriture_impossible,
    tentatives: Array.isArray(o.tentatives) ? tentativesDepuis(o.tentatives) : precedent.tentatives,
  };
}

function tentativesDepuis(brut: unknown[]): TentativeWifi[] {
  return brut.flatMap((t) => {
    const o = typeof t === 'object' && t !== null ? (t as Record<string, unknown>) : {};
    if (typeof o.cle !== 'string' || typeof o.identifiant !== 'string') return [];
    const texte = (v: unknown) => (typeof v === 'string' ? v : '');
    const nombre = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
    return [
      {
        cle: o.cle,
        identifiant: o.identifiant,
        appareil: texte(o.appareil),
        adresse: texte(o.adresse),
        echecs: nombre(o.echecs),
        dernier_ms: nombre(o.dernier_ms),
        bloque: o.bloque === true,
      },
    ];
  });
}

interface EtatEquipe {
  wifi: EtatWifi;
  invitations: Invitation[];
  invitationAffichee: Invitation | null;
  structure: Structure;
  compteConnecte: Compte | null;
  /** Raised whenever accounts were written, so that the account table reloads. */
  versionComptes: number;
}

const etat: EtatEquipe = {
  wifi: { ...ETAT_WIFI_ARRETE, sessions: [], tentatives: [] },
  invitations: [],
  invitationAffichee: null,
  structure: STRUCTURE_DEFAUT,
  compteConnecte: null,
  versionComptes: 0,
};

const abonnes = new Set<() => void>();

export function lireEtatEquipe(): Readonly<EtatEquipe> {
  return etat;
}

/** Changes the shared state and tells every subscriber. */
export function modifierEtatEquipe(changement: Partial<EtatEquipe>): void {
  Object.assign(etat, changement);
  for (const f of [...abonnes]) f();
}

export function abonnerEtatEquipe(f: () => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

/** User of the journal entries: the signed-in account's identifier, or "proprietaire". */
export function utilisateurJournal(): string {
  return etat.compteConnecte?.identifiant || 'proprietaire';
}

/** Tests only: back to the state of a fresh page. */
export function reinitialiserEtatEquipe(): void {
  etat.wifi = { ...ETAT_WIFI_ARRETE, sessions: [], tentatives: [] };
  etat.invitations = [];
  etat.invitationAffichee = null;
  etat.structure = STRUCTURE_DEFAUT;
  etat.compteConnecte = null;
  etat.versionComptes = 0;
  abonnes.clear();
}
