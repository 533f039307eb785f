// Serves the built application (dist/) on an ephemeral loopback port, the way a plain
// browser would meet it. Nothing here listens beyond 127.0.0.1.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'application/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json; charset=utf-8',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
};

export interface ServeurStatique {
  url: string;
  fermer(): Promise<void>;
}

export async function demarrerServeurStatique(dossier = resolve('dist')): Promise<ServeurStatique> {
  const racine = resolve(dossier);
  // The handler answers every failure itself; the server only needs it started.
  const serveur: Server = createServer((req, res) => void servir(req, res));
  async function servir(req: IncomingMessage, res: ServerResponse) {
    try {
      const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
      let fichier = normalize(join(racine, chemin));
      if (!fichier.startsWith(racine)) {
        res.writeHead(403).end();
        return;
      }
      const infos = await stat(fichier).catch(() => null);
      if (!infos || infos.isDirectory()) fichier = join(racine, 'index.html');
      const corps = await readFile(fichier);
      res.writeHead(200, {
        'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(corps);
    } catch {
      res.writeHead(500).end();
    }
  }
  await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  const adresse = serveur.address();
  const port = typeof adresse === 'object' && adresse ? adresse.port : 0;
  return {
    url: `http://127.0.0.1:${port}`,
    fermer: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}
