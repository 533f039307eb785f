// The DHIS2 mapping of the monthly report, kept as one value of the parametres table (key
// "correspondance_dhis2") on the principal device. The store keeps it as given; checking it
// is the documents' part, on the way in and on the way out.
import { ouvrirBase } from './base';

export const CLE_CORRESPONDANCE_DHIS2 = 'correspondance_dhis2';

/** The stored mapping, or undefined when none was ever saved. */
export async function lireCorrespondanceDhis2(): Promise<unknown> {
  const db = await ouvrirBase();
  const enregistrement = (await db.get('parametres', CLE_CORRESPONDANCE_DHIS2)) as { valeur?: unknown } | undefined;
  return enregistrement?.valeur;
}

export async function ecrireCorrespondanceDhis2(valeur: unknown): Promise<void> {
  const db = await ouvrirBase();
  await db.put('parametres', { cle: CLE_CORRESPONDANCE_DHIS2, valeur });
}
