// A secondary device as the web client speaks to the LAN host, from Node: join with the
// invitation code, sign in with PBKDF2 hashes (first access sets a new salt, PIN and
// password), read the snapshot, send changes with their op_uuid and keep the ones the host
// could not be reached for in an offline queue, replayed in order with the same op_uuid.
// Also a loopback relay standing for the Wi-Fi between devices and host, which can be cut.
import { pbkdf2, randomBytes, randomUUID } from 'node:crypto';
import { createServer, connect, type Server, type Socket } from 'node:net';
import { promisify } from 'node:util';
import type { Fiche } from '../../../client/model/types';

const pbkdf2Async = promisify(pbkdf2);
export const ITERATIONS = 600000;

export async function hacher(secret: string, selHex: string): Promise<string> {
  return (await pbkdf2Async(secret, Buffer.from(selHex, 'hex'), ITERATIONS, 32, 'sha256')).toString('hex');
}

export interface Changement {
  type: 'upsert' | 'delete';
  table: string;
  op_uuid: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
}

export type Issue =
  | { etat: 'accepte'; record?: Fiche; idempotent: boolean; revision: number }
  | { etat: 'conflit'; current: Fiche }
  | { etat: 'refuse'; statut: number; erreur: string }
  | { etat: 'injoignable' };

export class ErreurHote extends Error {
  constructor(
    readonly statut: number,
    message: string,
  ) {
    super(message);
  }
}

export class Appareil {
  jeton = '';
  /** Changes the host could not be reached for, oldest first. */
  readonly file: Changement[] = [];

  constructor(
    public url: string,
    readonly nom: string,
  ) {}

  private async requete(
    chemin: string,
    corps?: unknown,
    delaiMs = 15000,
  ): Promise<{ statut: number; corps: Record<string, unknown> }> {
    const r = await fetch(`${this.url}${chemin}`, {
      method: corps === undefined ? 'GET' : 'POST',
      headers: {
        'Content-Type': 'application/json',
        ...(this.jeton ? { Authorization: `Bearer ${this.jeton}` } : {}),
      },
      body: corps === undefined ? undefined : JSON.stringify(corps),
      signal: AbortSignal.timeout(delaiMs),
    });
    return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
  }

  /** Join with the code, then the first sign-in that sets new secrets; gives the account. */
  async rejoindreEtConnecter(
    code: string,
    identifiant: string,
    pin: string,
    motDePasse: string,
    nouveau = { pin: '654321', motDePasse: 'nouveau-secret' },
  ): Promise<Record<string, unknown>> {
    const j = await this.requete('/api/wifi/rejoindre', { code, device_label: this.nom });
    if (j.statut !== 200) throw new ErreurHote(j.statut, String(j.corps.erreur));
    const sel = String(j.corps.sel_hex);
    const nouveauSel = randomBytes(16).toString('hex');
    const premier = j.corps.premier_acces === true;
    const corps = {
      identifiant,
      pin_hash_hex: await hacher(pin, sel),
      mot_de_passe_hash_hex: j.corps.a_mot_de_passe ? await hacher(motDePasse, sel) : '',
      code_invite: code,
      device_label: this.nom,
      ...(premier
        ? {
            nouveau_sel_hex: nouveauSel,
            nouveau_pin_hash_hex: await hacher(nouveau.pin, nouveauSel),
            nouveau_mdp_hash_hex: await hacher(nouveau.motDePasse, nouveauSel),
          }
        : {}),
    };
    const c = await this.requete('/api/wifi/login', corps);
    if (c.statut !== 200) throw new ErreurHote(c.statut, String(c.corps.erreur));
    this.jeton = String(c.corps.token);
    return c.corps.compte as Record<string, unknown>;
  }

  async snapshot(): Promise<{ revision: number; tables: Record<string, Fiche[]>; tombstones: unknown[] }> {
    const r = await this.requete('/api/wifi/snapshot', undefined, 60000);
    if (r.statut !== 200) throw new ErreurHote(r.statut, String(r.corps.erreur));
    return r.corps as never;
  }

  /** Sends one change once; a failed connection is `injoignable`, nothing is queued. */
  async envoyer(c: Changement): Promise<Issue> {
    let r;
    try {
      r = await this.requete('/api/wifi/mutate', c);
    } catch {
      return { etat: 'injoignable' };
    }
    if (r.statut === 200)
      return {
        etat: 'accepte',
        record: r.corps.record as Fiche | undefined,
        idempotent: r.corps.idempotent === true,
        revision: Number(r.corps.revision),
      };
    if (r.statut === 409) return { etat: 'conflit', current: r.corps.current as Fiche };
    return { etat: 'refuse', statut: r.statut, erreur: String(r.corps.erreur) };
  }

  /**
   * Replays the offline queue in order, then nothing else; stops at the first change the host
   * still cannot be reached for. `suite` hears every settled change (accepted or refused).
   */
  async rejouer(suite: (c: Changement, i: Issue) => void, preparer?: (c: Changement) => void): Promise<boolean> {
    while (this.file.length > 0) {
      const c = this.file[0]!;
      preparer?.(c);
      const i = await this.envoyer(c);
      if (i.etat === 'injoignable') return false;
      this.file.shift();
      suite(c, i);
    }
    return true;
  }
}

export const nouvelleOperation = (): string => randomUUID();

/**
 * A TCP relay on loopback in front of the host. Cut, it closes every open connection (so a
 * request already forwarded may be applied while its answer is lost) and every new one.
 */
export class Relais {
  private serveur: Server | null = null;
  private readonly ouvertes = new Set<Socket>();
  coupe = false;
  port = 0;

  /** `portHote` changes when the host starts again on another port. */
  constructor(public portHote: number) {}

  async ouvrir(): Promise<string> {
    this.serveur = createServer((client) => {
      if (this.coupe) {
        client.destroy();
        return;
      }
      const hote = connect(this.portHote, '127.0.0.1');
      for (const s of [client, hote]) {
        this.ouvertes.add(s);
        s.on('close', () => this.ouvertes.delete(s));
        s.on('error', () => {});
      }
      client.pipe(hote);
      hote.pipe(client);
      client.on('close', () => hote.destroy());
      hote.on('close', () => client.destroy());
    });
    await new Promise<void>((ok) => this.serveur!.listen(0, '127.0.0.1', ok));
    this.port = (this.serveur.address() as { port: number }).port;
    return `http://127.0.0.1:${this.port}`;
  }

  couper(): void {
    this.coupe = true;
    for (const s of this.ouvertes) s.destroy();
  }

  retablir(): void {
    this.coupe = false;
  }

  async fermer(): Promise<void> {
    this.couper();
    await new Promise((ok) => this.serveur?.close(ok));
  }
}
