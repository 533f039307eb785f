// A small stand-in for the LAN host, on loopback, for the faults the real one never commits:
// answers that are not JSON, connections closed halfway through a body, answers that come too
// late, a host that vanishes. It serves the built application with the host's marker and
// keeps changes by op_uuid, as the real host does, so a change sent twice shows.
import { readFileSync } from 'node:fs';
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo, Socket } from 'node:net';
import { extname, join, normalize } from 'node:path';
import type { Fiche } from '../../../client/model/types';

/** `refus`: every change is refused (403) with REFUS_HOTE, nothing applied. */
export type Panne = 'aucune' | 'illisible' | 'coupee' | 'lente' | 'disparue' | 'refus';

export const REFUS_HOTE = 'Rôle Lecteur : accès strictement en lecture seule.';

export interface HoteFactice {
  port: number;
  panne: Panne;
  /** How long a slow answer waits. */
  lenteurMs: number;
  tables: Record<string, Fiche[]>;
  /** Changes received and applied, by op_uuid (a replay of a known op_uuid is not applied again). */
  appliques: Map<string, Record<string, unknown>>;
  envois: number;
  fermer(): Promise<void>;
}

const TYPES: Record<string, string> = {
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

const DIST = join(process.cwd(), 'dist');

function lireCorps(req: IncomingMessage): Promise<string> {
  return new Promise((ok) => {
    let texte = '';
    req.on('data', (m: Buffer) => (texte += m.toString('utf8')));
    req.on('end', () => ok(texte));
  });
}

export async function lancerHoteFactice(tables: Record<string, Fiche[]>): Promise<HoteFactice> {
  const sockets = new Set<Socket>();
  const hote: HoteFactice = {
    port: 0,
    panne: 'aucune',
    lenteurMs: 3_000,
    tables,
    appliques: new Map(),
    envois: 0,
    fermer: () => new Promise((ok) => serveur.close(() => ok())),
  };
  const json = (res: ServerResponse, statut: number, corps: unknown) => {
    const texte = JSON.stringify(corps);
    res.writeHead(statut, {
      'Content-Type': 'application/json; charset=utf-8',
      'Content-Length': Buffer.byteLength(texte),
    });
    res.end(texte);
  };

  /** Answers an API call through the current fault; true when the fault took the answer over. */
  const enPanne = async (res: ServerResponse, vrai: () => unknown): Promise<boolean> => {
    switch (hote.panne) {
      case 'illisible':
        res.writeHead(200, { 'Content-Type': 'application/json' });
        res.end('<html>Erreur interne du routeur</html>');
        return true;
      case 'coupee': {
        const texte = JSON.stringify(vrai());
        res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(texte) });
        res.write(texte.slice(0, Math.floor(texte.length / 2)));
        setTimeout(() => res.socket?.destroy(), 20);
        return true;
      }
      case 'lente':
        await new Promise((ok) => setTimeout(ok, hote.lenteurMs));
        return false;
      case 'disparue':
        res.socket?.destroy();
        return true;
      default:
        return false;
    }
  };

  const snapshot = () => ({
    ok: true,
    compte: { id: 'c-op', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur', actif: true },
    structure: { nomOrganisme: 'Centre médical Espoir' },
    revision: hote.appliques.size + 1,
    tables: hote.tables,
    tombstones: [],
  });

  const serveur = createServer((req, res) => {
    void (async () => {
      const url = new URL(req.url ?? '/', 'http://local');
      const chemin = url.pathname;
      if (chemin === '/api/wifi/info') {
        return json(res, 200, {
          app_nom: 'KORVAL Santelia Pro',
          app_version: '1.0.0',
          mode_principal: true,
          revision: 1,
          structure_nom: 'Centre médical Espoir',
        });
      }
      if (chemin === '/api/wifi/logout') return json(res, 200, { ok: true });
      if (chemin === '/api/wifi/snapshot') {
        if (await enPanne(res, snapshot)) return;
        return json(res, 200, snapshot());
      }
      if (chemin === '/api/wifi/mutate') {
        const corps = JSON.parse(await lireCorps(req)) as Record<string, unknown>;
        hote.envois++;
        if (hote.panne === 'refus') return json(res, 403, { ok: false, erreur: REFUS_HOTE });
        const opUuid = String(corps.op_uuid);
        const deja = hote.appliques.has(opUuid);
        // The change is applied before the fault, as a host that worked but answered badly.
        if (!deja && corps.type === 'upsert') {
          const record = corps.record as Fiche;
          const table = (hote.tables[String(corps.table)] ??= []);
          const i = table.findIndex((f) => f.id === record.id);
          if (i >= 0) table[i] = record;
          else table.push(record);
          hote.appliques.set(opUuid, corps);
        }
        const reponse = deja
          ? { ok: true, idempotent: true, revision: 1 }
          : { ok: true, record: corps.record, revision: 2 };
        if (await enPanne(res, () => reponse)) return;
        return json(res, 200, reponse);
      }
      // The application itself, with the marker the real host puts in its page.
      const relatif =
        chemin === '/' || chemin.startsWith('/rejoindre-equipe') ? 'index.html' : normalize(chemin).replace(/^\/+/, '');
      try {
        let contenu: Buffer | string = readFileSync(join(DIST, relatif));
        if (relatif === 'index.html') {
          contenu = contenu.toString('utf8').replace('<head>', '<head><meta name="korval-wifi-host" content="1" />');
        }
        res.writeHead(200, {
          'Content-Type':
            relatif === 'index.html'
              ? 'text/html; charset=utf-8'
              : (TYPES[extname(relatif)] ?? 'application/octet-stream'),
        });
        res.end(contenu);
      } catch {
        res.writeHead(404);
        res.end();
      }
    })();
  });
  serveur.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  hote.port = (serveur.address() as AddressInfo).port;
  hote.fermer = () =>
    new Promise((ok) => {
      for (const s of sockets) s.destroy();
      serveur.close(() => ok());
    });
  return hote;
}
