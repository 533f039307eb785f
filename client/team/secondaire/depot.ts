// The records depot the module screens use on a secondary device outside training mode: its
// lists are the client's tables (the host's snapshot with the queue laid over them), and each
// save or deletion is a change sent to the host through the client.
import { MODULES } from '../../model/catalogue';
import { instantIso } from '../../model/dates';
import type { Fiche } from '../../model/types';
import { uuid } from '../../platform/crypto';
import { maintenant } from '../../platform/horloge';
import { creerVueTable, type DepotFiches, type ResultatDepot, type VueTable } from '../../store';
import type { DemandeChangement, Tables } from './fileHorsLigne';

export const MSG_HORS_LIGNE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';

export interface ResultatChangement {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Fiche;
  message?: string;
}

/** What the depot needs of the client. */
export interface SourceDepot {
  tables(): Tables | null;
  soumettre(demande: DemandeChangement): Promise<ResultatChangement>;
  ecouterTables(f: () => void): () => void;
}

export function creerDepotSecondaire(source: SourceDepot): DepotFiches {
  const vues = new Map<string, VueTable>();
  const vue = (table: string): VueTable => {
    const fiches = source.tables()?.[table] ?? [];
    const precedente = vues.get(table);
    if (precedente && precedente.fiches === fiches) return precedente;
    const v = creerVueTable(fiches, precedente);
    vues.set(table, v);
    return v;
  };
  return {
    lire: async (table) => ({ ok: true, vue: vue(table) }),
    enCache: (table) => (source.tables() ? vue(table) : undefined),
    enregistrer: async (table, valeurs, _utilisateur, _formation, baseVersion): Promise<ResultatDepot> => {
      const instant = instantIso(maintenant());
      const record: Fiche = {
        ...valeurs,
        id: typeof valeurs.id === 'string' && valeurs.id ? valeurs.id : uuid(),
        op_uuid: uuid(),
        version_enregistrement: baseVersion === undefined ? 1 : baseVersion + 1,
        cree_le: typeof valeurs.cree_le === 'string' && valeurs.cree_le ? valeurs.cree_le : instant,
        modifie_le: instant,
        est_exemple: false,
        est_formation: false,
      };
      const demande: DemandeChangement = { type: 'upsert', table, record };
      if (baseVersion !== undefined) demande.base_version = baseVersion;
      const r = await source.soumettre(demande);
      return { ok: r.ok, fiche: r.record, horsLigne: r.horsLigne, conflit: r.conflit, message: r.message };
    },
    supprimer: async (table, ids): Promise<ResultatDepot> => {
      let nb = 0;
      let horsLigne = false;
      for (const id of ids) {
        const r = await source.soumettre({ type: 'delete', table, id });
        if (!r.ok) return { ok: false, nb, message: r.message };
        nb++;
        horsLigne ||= !!r.horsLigne;
      }
      return { ok: true, nb, horsLigne, message: horsLigne ? MSG_HORS_LIGNE : undefined };
    },
    compter: async () => {
      const compteurs: Record<string, number> = {};
      const tables = source.tables();
      for (const m of MODULES) {
        compteurs[m.id] = (tables?.[m.table] ?? []).filter((f) => f.est_formation !== true).length;
      }
      return { ok: true, compteurs };
    },
    chargerExemples: async () => ({
      ok: false,
      message: "Les données d'exemple ne se chargent que sur l'appareil maître.",
    }),
    abonner: (f) => source.ecouterTables(f),
  };
}
