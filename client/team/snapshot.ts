// The snapshot the principal publishes to its LAN host. Read fresh from the store each time,
// but serialised only where something changed: the large part (the module tables) is
// compared by record identity with the store's in-memory table copies, which every write
// replaces or drops, so an unchanged store costs a few reference comparisons instead of a
// full serialisation. The small parts (settings, accounts, invitations, markers) are read and
// serialised every time. An unchanged snapshot is the very same string as the last one, and a
// publication whose tables the host already holds leaves them out (construirePublicationWifi).
import { IDENTITE, MODULES } from '../model/catalogue';
import {
  CLE_STRUCTURE,
  lireComptes,
  lireFiches,
  lireTombstones,
  ouvrirBase,
  structureSurDefauts,
  type Fiche,
} from '../store';
import { lireEtatEquipe } from './etatEquipe';
import { lireInvitationsStockees, type Invitation } from './invitations';

const texteRecord = new WeakMap<Fiche, string>();
const tablesPubliees = new Map<string, { fiches: Fiche[]; texte: string }>();
let dernier: { parties: string[]; texte: string } | null = null;

function texteDeTable(table: string, fiches: Fiche[]): string {
  const precedente = tablesPubliees.get(table);
  if (precedente && precedente.fiches.length === fiches.length && precedente.fiches.every((f, i) => f === fiches[i])) {
    return precedente.texte;
  }
  const morceaux: string[] = [];
  for (const f of fiches) {
    if (f.est_formation === true) continue; // training records never leave the principal
    let t = texteRecord.get(f);
    if (t === undefined) {
      t = JSON.stringify(f);
      texteRecord.set(f, t);
    }
    morceaux.push(t);
  }
  const texte = `[${morceaux.join(',')}]`;
  tablesPubliees.set(table, { fiches, texte });
  return texte;
}

async function structurePubliee(): Promise<unknown> {
  const db = await ouvrirBase();
  const stocke = (await db.get('parametres', CLE_STRUCTURE)) as { valeur?: unknown } | undefined;
  return stocke ? structureSurDefauts(stocke.valeur) : lireEtatEquipe().structure;
}

/** Each invitation with its expiry in milliseconds, computed from expire_le when missing. */
function avecExpirationMs(liste: readonly Invitation[]): Invitation[] {
  return liste.map((i) =>
    typeof i.expire_le_ms === 'number' ? i : { ...i, expire_le_ms: Date.parse(i.expire_le) || 0 },
  );
}

/** A snapshot ready to send, and the identity of its tables for the next publication. */
export interface Publication {
  texte: string;
  /** The serialised module tables, one text per table: unchanged tables give the same texts. */
  tables: readonly string[];
}

/**
 * The snapshot; when `tablesConnues` (the tables the host last received) are still the
 * tables of the store, the `tables` member is left out. The host keeps its tables when a
 * publication has none, so the result on the host is the same, while a publication in which
 * nothing changed costs the same whatever the number of records.
 */
export async function construirePublicationWifi(tablesConnues: readonly string[] | null = null): Promise<Publication> {
  const structure = JSON.stringify(await structurePubliee());
  const comptes = JSON.stringify(await lireComptes());
  const invitations = JSON.stringify(
    avecExpirationMs((await lireInvitationsStockees()) ?? lireEtatEquipe().invitations),
  );
  const tables: string[] = [];
  for (const m of MODULES)
    tables.push(`${JSON.stringify(m.table)}:${texteDeTable(m.table, await lireFiches(m.table))}`);
  const tombstones = JSON.stringify(await lireTombstones());
  const entete =
    `{"app_nom":${JSON.stringify(IDENTITE.nom)},"app_version":${JSON.stringify(IDENTITE.version)},` +
    `"identifiant_paquet":${JSON.stringify(IDENTITE.identifiantPaquet)},"structure":${structure},` +
    `"comptes":${comptes},"invitations":${invitations},`;
  if (tablesConnues && tablesConnues.length === tables.length && tablesConnues.every((t, i) => t === tables[i])) {
    return { texte: `${entete}"tombstones":${tombstones}}`, tables };
  }
  const parties = [structure, comptes, invitations, ...tables, tombstones];
  if (!dernier || dernier.parties.length !== parties.length || dernier.parties.some((p, i) => p !== parties[i])) {
    dernier = { parties, texte: `${entete}"tables":{${tables.join(',')}},"tombstones":${tombstones}}` };
  }
  return { texte: dernier.texte, tables };
}

/** The whole snapshot text: compact JSON, members in the written order. */
export async function construireSnapshotWifi(): Promise<string> {
  return (await construirePublicationWifi()).texte;
}

/** Tests and benchmarks: forget what was serialised. */
export function oublierSnapshot(): void {
  tablesPubliees.clear();
  dernier = null;
}
