// The automatic backups' two records in table meta: the key material (public key, private key
// wrapped under the backup phrase) and the schedule's state. Neither is in a backup's content,
// so a restore leaves both as they were.
import { ouvrirBase } from './base';

export const CLE_CLES_SAUVEGARDE = 'sauvegarde_auto_cles';
export const CLE_ETAT_SAUVEGARDES = 'sauvegarde_auto_etat';

export async function lireMeta(cle: string): Promise<unknown> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('meta', cle)) as { valeur?: unknown } | undefined;
  return enregistrement?.valeur;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  const db = await ouvrirBase();
  await db.put('meta', { cle, valeur });
}
