// The desktop program killed (SIGKILL) while its pull cycle is applying a batch of device
// changes, then started again in the same home: no half-written record, the journal still
// verifies, the devices' sessions come back from the host's state file, and changes the
// devices send again (answers they never got) are applied once.
import { afterAll, describe, expect, it } from 'vitest';
import type { Fiche } from '../../../client/model/types';
import { arreterEcran } from '../bureau/programmeBureau';
import { nouvelleOperation, type Changement } from './appareil';
import { compte, ouvrirClinique } from './clinique';
import { Principal, principalDisponible } from './principal';
import { dormir, Suivi, TABLE } from './suivi';

const COMPTES = [compte('infirmier.a', 'gestionnaire'), compte('caissier.b', 'gestionnaire')];
const PAR_APPAREIL = 150;

afterAll(() => arreterEcran());

const creationsDesAppareils = (p: Principal) =>
  p.executer<number>(
    `const db = await ouvrirBase();
     try {
       return await new Promise((ok, ko) => {
         const q = db.transaction('journal').objectStore('journal').getAll();
         q.onsuccess = () => ok(q.result.filter((e) => e.action === 'CREATION' && args.includes(e.utilisateur)).length);
         q.onerror = () => ko(q.error);
       });
     } finally { db.close(); }`,
    COMPTES.map((c) => c.identifiant),
  );

describe.skipIf(!principalDisponible)('arrêt brutal du programme de bureau', () => {
  it('tué pendant que le cycle applique les changements tirés, relancé : rien de perdu ni de doublé', async () => {
    const clinique = await ouvrirClinique(COMPTES);
    const { relais, appareils } = clinique;
    let principal: Principal = clinique.principal;
    const suivi = new Suivi();
    const envoyes: [number, Changement][] = [];
    try {
      // A burst from both devices between two cycles, so one pull brings a long batch.
      await Promise.all(
        appareils.map(async (a, i) => {
          for (let k = 0; k < PAR_APPAREIL; k++) {
            const record: Fiche = {
              id: `${COMPTES[i]!.identifiant}-${k}`,
              numero_dossier: `DOS-${i}-${k}`,
              nom_complet: `Patient ${k} de ${COMPTES[i]!.identifiant}`,
              telephone: '+242 06 000 00 00',
              statut: 'Actif',
              antecedents: '',
            };
            const c: Changement = { type: 'upsert', table: TABLE, op_uuid: nouvelleOperation(), record };
            const issue = await a.envoyer(c);
            if (issue.etat !== 'accepte') throw new Error(`changement refusé : ${JSON.stringify(issue)}`);
            suivi.accepter(COMPTES[i]!.identifiant, c, issue);
            envoyes.push([i, c]);
          }
        }),
      );
      // Kill while the applied count is still moving: the cycle is inside its batch.
      const total = PAR_APPAREIL * appareils.length;
      let precedent = -1;
      let auMoment = -1;
      for (const fin = Date.now() + 60000; Date.now() < fin;) {
        const n = await creationsDesAppareils(principal);
        if (n > 0 && n < total && precedent >= 0 && n > precedent) {
          await principal.tuer();
          auMoment = n;
          break;
        }
        precedent = n;
        await dormir(20);
      }
      expect(auMoment, 'le programme n’a pas pu être tué pendant l’application du lot').toBeGreaterThan(0);

      // Devices that lost the host keep their sessions; the owner starts the program again.
      relais.couper();
      principal = await Principal.demarrer(clinique.principal.maison);
      await principal.deverrouiller();
      const auRedemarrage = await creationsDesAppareils(principal);
      if (!(await principal.etatHote()).actif) {
        await principal.ouvrirEquipe();
        await principal.activerPartage();
      }
      relais.portHote = Number(new URL((await principal.etatHote()).url_base).port);
      relais.retablir();
      for (const a of appareils) expect((await a.snapshot()).revision).toBeGreaterThan(0);

      // The last answers of the burst "never arrived": both devices send those changes again.
      let rejoues = 0;
      for (const [i, c] of envoyes.slice(-40)) {
        const issue = await appareils[i]!.envoyer(c);
        expect(issue).toMatchObject({ etat: 'accepte', idempotent: true });
        rejoues++;
      }

      const fin = Date.now() + 60000;
      let ecarts = suivi.ecarts(await principal.lireTable(TABLE));
      while (ecarts.length > 0 && Date.now() < fin) {
        await dormir(500);
        ecarts = suivi.ecarts(await principal.lireTable(TABLE));
      }
      expect(ecarts).toEqual([]);
      expect(await principal.journalIntact()).toMatchObject({ intact: true });
      expect(suivi.ecartsJournal(await principal.lireJournal())).toEqual([]);
      // Every stored record is whole: its envelope and its fields, nothing half-written.
      for (const f of await principal.lireTable(TABLE)) {
        expect(typeof f.op_uuid === 'string' && typeof f.cree_le === 'string' && typeof f.modifie_le === 'string').toBe(
          true,
        );
        expect(Number.isInteger(f.version_enregistrement)).toBe(true);
      }
      console.log(
        `[panne] tué après ${auMoment} des ${total} créations appliquées (${auRedemarrage} retrouvées au redémarrage) ; ${rejoues} changements renvoyés, appliqués une fois`,
      );
    } finally {
      await relais.fermer();
      await principal.fermer();
    }
  }, 400000);
});
