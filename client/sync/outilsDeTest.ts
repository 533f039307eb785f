// Test support for the exchange files: a picture of everything a refused file must leave as
// it was, and an independent decryption with Node's own crypto module.
import { createDecipheriv, pbkdf2Sync } from 'node:crypto';
import { MODULES } from '../model/catalogue';
import { lireBrut } from '../store/baseDeTest';

/** Every table of the database, read raw: module tables, journal, meta, settings, accounts. */
export async function photographierBase(): Promise<Record<string, unknown[]>> {
  const photo: Record<string, unknown[]> = {};
  for (const t of [...MODULES.map((m) => m.table), 'journal', 'meta', 'parametres', 'comptes', 'formation']) {
    photo[t] = await lireBrut(t);
  }
  return photo;
}

/** Decrypts a parsed backup file with node:crypto, independently of the application's code. */
export function dechiffrerAvecNode(
  fichier: { sel: number[]; iv: number[]; donnees: number[]; iterations?: number },
  phrase: string,
): unknown {
  const cle = pbkdf2Sync(
    Buffer.from(phrase, 'utf8'),
    Buffer.from(fichier.sel),
    fichier.iterations || 600000,
    32,
    'sha256',
  );
  const donnees = Buffer.from(fichier.donnees);
  const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(fichier.iv));
  dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
  const clair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]);
  return JSON.parse(clair.toString('utf8'));
}
