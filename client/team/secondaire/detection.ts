// Principal or secondary device, decided once per page load before anything else.
import { lireInfoHote, texte, type Appel } from './api';

export interface IndicesPage {
  /** The `invite` query parameter, trimmed ('' when absent). */
  invite: string;
  cheminRejoindre: boolean;
  /** The page carries the LAN host's meta element. */
  marqueur: boolean;
  /** The desktop shell's native commands are present. */
  natif: boolean;
}

export interface InfoHote {
  app_nom: string;
  app_version: string;
  structure_nom: string;
  revision: number;
}

export type ModeAppareil = { mode: 'principal' } | { mode: 'secondaire'; info: InfoHote | null; invite: string };

export async function detecterModeSecondaire(
  indices: IndicesPage,
  lire: () => Promise<Appel> = lireInfoHote,
): Promise<ModeAppareil> {
  const rejoindre = indices.cheminRejoindre || indices.invite !== '';
  const principal: ModeAppareil = { mode: 'principal' };
  const secondaire = (info: InfoHote | null): ModeAppareil => ({ mode: 'secondaire', info, invite: indices.invite });
  if (indices.natif && !rejoindre) return principal;
  if (!indices.marqueur && !rejoindre) return principal;
  const r = await lire();
  if (r.etat === 'injoignable') return rejoindre ? secondaire(null) : principal;
  const succes = r.statut >= 200 && r.statut < 300;
  if (!succes) return rejoindre ? secondaire(null) : principal;
  if (!r.typeContenu.toLowerCase().includes('application/json')) return principal;
  if (r.etat === 'reponse' && r.corps.mode_principal === true) {
    const c = r.corps;
    return secondaire({
      app_nom: texte(c.app_nom),
      app_version: texte(c.app_version),
      structure_nom: texte(c.structure_nom),
      revision: typeof c.revision === 'number' ? c.revision : 0,
    });
  }
  return rejoindre ? secondaire(null) : principal;
}
