// The catalogue's example records: loaded into an empty practice to show how it works, erased
// from the settings. Table by table: a failure stops where it is and what was written stays.
import { MODULES, exemplesDuModule } from '../model/catalogue';
import { dateDuJour, instantIso } from '../model/dates';
import type { Fiche } from '../model/types';
import { maintenant } from '../platform/horloge';
import { suivreEcriture } from './copiesTables';
import { ajouterJournal } from './journal';
import { marquerChangementTables } from './premierEcranConserve';
import { dansTransaction } from './transaction';

// Examples carry the day the application was started in every date field, not the day they
// are loaded: a page left open past midnight still loads the same examples.
export const JOUR_DEMARRAGE = dateDuJour(maintenant());

/** Loads the catalogue's example records that are not already there; journals
 *  GENERATION_EXEMPLES even when none was created. Returns the number created. */
export async function chargerExemples(utilisateur: string): Promise<number> {
  const instant = maintenant();
  const maintenantIso = instantIso(instant);
  const jour = JOUR_DEMARRAGE;
  let crees = 0;
  for (const module of MODULES) {
    crees += await suivreEcriture(
      module.table,
      dansTransaction([module.table, 'meta'], async (tx) => {
        marquerChangementTables(tx);
        const magasin = tx.objectStore(module.table);
        let n = 0;
        const exemples = exemplesDuModule(module, jour);
        for (let i = 0; i < exemples.length; i++) {
          const id = `ex-${module.id}-${i + 1}`;
          if ((await magasin.getKey(id)) !== undefined) continue;
          await magasin.put({
            ...exemples[i],
            id,
            op_uuid: `op-${id}`,
            version_enregistrement: 1,
            cree_le: maintenantIso,
            modifie_le: maintenantIso,
            est_exemple: true,
            est_formation: false,
          });
          n++;
        }
        return n;
      }),
    );
  }
  await ajouterJournal(utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${crees}`);
  return crees;
}

/** Deletes every record whose est_exemple is exactly true, without tombstones; journals
 *  EFFACEMENT_EXEMPLES even when none was deleted. Returns the number deleted. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  let supprimes = 0;
  for (const module of MODULES) {
    supprimes += await suivreEcriture(
      module.table,
      dansTransaction([module.table, 'meta'], async (tx) => {
        marquerChangementTables(tx);
        let n = 0;
        let curseur = await tx.objectStore(module.table).openCursor();
        while (curseur) {
          if ((curseur.value as Fiche).est_exemple === true) {
            await curseur.delete();
            n++;
          }
          curseur = await curseur.continue();
        }
        return n;
      }),
    );
  }
  await ajouterJournal(utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${supprimes}`);
  return supprimes;
}
