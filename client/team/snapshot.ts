// The snapshot the principal publishes to its LAN host. Read fresh from the store each time,
// but serialised only where something changed: each module table's text is derived from the
// store's view of its non-training records, which stays the same object as long as the table
// is unchanged (every write replaces it), and records keep their own text while they are the
// same objects. An unchanged store therefore costs a lookup per table instead of a full
// serialisation. The small parts (settings, accounts, invitations, markers) are read and
// serialised every time. An unchanged snapshot is the very same string as the last one, and a
// publication whose tables the host already holds leaves them out (construirePublicationWifi).
import { DEFINITIONS_FICHES, IDENTITE } from '../model/catalogue';
import { lireComptes, lireStructureStockee, lireVue, lireTombstones, type Fiche } from '../store';
import { lireEtatEquipe } from './etatEquipe';
import { lireInvitationsStockees, type Invitation } from './invitations';

let texteRecord = new WeakMap<Fiche, string>();
let dernier: { parties: string[]; texte: string } | null = null;
let generationTextes = 0; // raised by oublierSnapshot so that views derive their text again

function texteDeFiches(fiches: readonly Fiche[]): string {
  const morceaux: string[] = [];
  for (const f of fiches) {
    let t = texteRecord.get(f);
    if (t === undefined) {
      t = JSON.stringify(f);
      texteRecord.set(f, t);
    }
    morceaux.push(t);
  }
  return `[${morceaux.join(',')}]`;
}

/** The table's published text: its records whose est_formation is not true (training records
 *  never leave the principal). */
async function texteDeTable(table: string): Promise<string> {
  const vue = await lireVue(table, false);
  return vue.deriver(`snapshot-wifi-${generationTextes}`, texteDeFiches);
}

async function structurePubliee(): Promise<unknown> {
  return (await lireStructureStockee()) ?? lireEtatEquipe().structure;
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
  for (const m of DEFINITIONS_FICHES) tables.push(`${JSON.stringify(m.table)}:${await texteDeTable(m.table)}`);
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
  generationTextes++;
  texteRecord = new WeakMap();
  dernier = null;
}
