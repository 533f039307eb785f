// The whole system at work: the desktop program as principal (driven through WebKitWebDriver),
// three devices speaking to its LAN host as the web client does, the Wi-Fi cut now and then.
// At the end every accepted change is in the principal's store exactly once, the journal
// verifies, host, principal and devices agree, and a backup made now would restore. Then the
// latencies of the typical request are measured and printed (never asserted).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TABLES_MODULES } from '../../../client/model/catalogue';
import type { Fiche } from '../../../client/model/types';
import { defautDesFiches } from '../../../client/sync/validation';
import { arreterEcran } from '../bureau/programmeBureau';
import { nouvelleOperation } from './appareil';
import { compte, ouvrirClinique, type Clinique } from './clinique';
import { principalDisponible } from './principal';
import { dormir, mediane, metier, Suivi, TABLE, travailler } from './suivi';

// 300 per device by default; the benchmark command runs longer soaks with the same code.
const CHANGEMENTS = Number(process.env.KORVAL_ENDURANCE_CHANGEMENTS ?? 300);

const COMPTES = [
  compte('infirmier.a', 'gestionnaire'),
  compte('caissier.b', 'gestionnaire'),
  compte('aide.c', 'operateur'),
];

let clinique: Clinique;

beforeAll(async () => {
  if (principalDisponible) clinique = await ouvrirClinique(COMPTES);
}, 240000);

afterAll(async () => {
  await clinique?.fermer();
  arreterEcran();
});

/** Polls until `f` gives an empty list of differences, or gives the last one after `ms`. */
async function jusquA(f: () => Promise<string[]>, ms: number): Promise<string[]> {
  const fin = Date.now() + ms;
  for (;;) {
    const ecarts = await f();
    if (ecarts.length === 0 || Date.now() > fin) return ecarts;
    await dormir(500);
  }
}

const parId = (l: readonly Fiche[]) =>
  JSON.stringify(
    l
      .filter((f) => f.est_formation !== true)
      .map(metier)
      .sort((a, b) => String(a!.id).localeCompare(String(b!.id))),
  );

describe.skipIf(!principalDisponible)('cabinet entier : principal de bureau et trois téléphones', () => {
  it(`trois appareils × ${CHANGEMENTS} changements, coupures du Wi-Fi comprises : chacun une fois chez le principal`, async () => {
    const { principal, relais, appareils } = clinique;
    const suivi = new Suivi();
    const debut = Date.now();
    let fini = false;
    let coupures = 0;
    const coupeur = (async () => {
      while (!fini) {
        await dormir(2500);
        if (fini) break;
        relais.couper();
        coupures++;
        await dormir(1200);
        relais.retablir();
      }
    })();
    // The owner keeps working at the desk meanwhile.
    const nomsBureau: string[] = [];
    const bureau = (async () => {
      for (let i = 0; !fini; i++) {
        const nom = `Patient du bureau ${i}`;
        await principal.enregistrerPatient(nom, `+242 05 ${String(i).padStart(3, '0')} 11 11`);
        nomsBureau.push(nom);
        await dormir(300);
      }
    })();
    try {
      await Promise.all(
        appareils.map((a, i) =>
          travailler(
            a,
            {
              identifiant: COMPTES[i]!.identifiant,
              peutSupprimer: COMPTES[i]!.role !== 'operateur',
              changements: CHANGEMENTS,
              graine: 17 + i,
            },
            suivi,
          ),
        ),
      );
    } finally {
      fini = true;
      relais.retablir();
      await coupeur;
      await bureau;
    }
    const envoi = Date.now() - debut;

    const ecarts = await jusquA(async () => suivi.ecarts(await principal.lireTable(TABLE)), 120000);
    const convergence = Date.now() - debut - envoi;
    expect(ecarts).toEqual([]);
    expect(suivi.refus).toEqual([]);

    const journal = await principal.lireJournal();
    expect(await principal.journalIntact()).toMatchObject({ intact: true });
    expect(suivi.ecartsJournal(journal)).toEqual([]);
    const table = await principal.lireTable(TABLE);
    for (const nom of nomsBureau) expect(table.filter((f) => f.nom_complet === nom)).toHaveLength(1);

    // The host's copy (what every device reads) converges on the principal's store.
    const ecartsHote = await jusquA(async () => {
      const [hote, store] = [await appareils[0]!.snapshot(), await principal.lireTable(TABLE)];
      return parId(hote.tables[TABLE] ?? []) === parId(store) ? [] : ['copie de l’hôte différente du principal'];
    }, 30000);
    expect(ecartsHote).toEqual([]);
    const vues = await Promise.all(appareils.map((a) => a.snapshot()));
    expect(new Set(vues.map((v) => parId(v.tables[TABLE] ?? []))).size).toBe(1);
    const supprimees = [...suivi.fiches].filter(([, a]) => a.fiche === null).map(([id]) => id);
    const marqueurs = new Set((vues[0]!.tombstones as { id: string }[]).map((t) => t.id));
    expect(supprimees.filter((id) => !marqueurs.has(id))).toEqual([]);

    // A backup made now passes the restore's whole-file check, table by table.
    for (const t of TABLES_MODULES) expect([t, defautDesFiches(t, await principal.lireTable(t))]).toEqual([t, null]);

    console.log(
      `[endurance] ${appareils.length} appareils × ${CHANGEMENTS} changements : ${suivi.operations.size} acceptés ` +
        `(${suivi.idempotents} rejoués déjà appliqués), ${suivi.injoignables} mis en file hors réseau, ` +
        `${coupures} coupures, ${nomsBureau.length} fiches saisies au bureau, ${suivi.conflits} conflits ; ` +
        `envoi ${(envoi / 1000).toFixed(1)} s, principal à jour ${(convergence / 1000).toFixed(1)} s après`,
    );
  }, 600000);

  it('latences de la requête type, imprimées : enregistrement sur l’appareil → journal du principal → liste', async () => {
    const { principal, appareils } = clinique;
    const versJournal: number[] = [];
    for (let k = 0; k < 12; k++) {
      // Sends fall anywhere in the principal's 2-second cycle, not in step with it.
      await dormir(Math.random() * 2000);
      const id = `mesure-${k}-${nouvelleOperation()}`;
      const envoi = Date.now();
      const issue = await appareils[0]!.envoyer({
        type: 'upsert',
        table: TABLE,
        op_uuid: nouvelleOperation(),
        record: { id, nom_complet: `Mesure ${k}`, telephone: '+242 06 999 99 99', statut: 'Actif' },
      });
      expect(issue.etat).toBe('accepte');
      // The page notes the moment it sees the entry; both clocks are this machine's.
      const vu = await principal.executer<number>(
        `const cible = ${JSON.stringify(`${TABLE}:`)} + args;
         const db = await ouvrirBase();
         try {
           return await attendre(() => new Promise((ok) => {
             const q = db.transaction('journal').objectStore('journal').index('horodatage_seq').openCursor(null, 'prev');
             let n = 0;
             q.onsuccess = () => {
               const c = q.result;
               if (!c || n++ > 30) return ok(false);
               if (c.value.cible === cible) return ok(Date.now());
               c.continue();
             };
             q.onerror = () => ok(false);
           }), 30000, 'entrée de journal');
         } finally { db.close(); }`,
        id,
      );
      versJournal.push(vu - envoi);
    }

    const versListe: number[] = [];
    for (let k = 0; k < 8; k++) {
      const nom = `Mesure du bureau ${k}`;
      let arret = false;
      const lecteur = (async () => {
        while (!arret) {
          const s = await appareils[1]!.snapshot();
          if ((s.tables[TABLE] ?? []).some((f) => f.nom_complet === nom)) return Date.now();
          await dormir(50);
        }
        return NaN;
      })();
      // A number of its own: the same number twice would stop on the duplicate warning.
      const { debut } = await principal.enregistrerPatient(nom, `+242 05 888 88 8${k}`);
      const vu = await Promise.race([lecteur, dormir(30000).then(() => NaN)]);
      arret = true;
      expect(vu).not.toBeNaN();
      versListe.push(vu - debut);
    }
    const f = (l: number[]) =>
      `médiane ${mediane(l).toFixed(0)} ms, pire ${Math.max(...l).toFixed(0)} ms (${l.length} mesures)`;
    console.log(`[latence] enregistrement sur l’appareil → entrée au journal du principal : ${f(versJournal)}`);
    console.log(
      `[latence] enregistrement au bureau → liste lue par un appareil (lecture toutes les 50 ms ; ` +
        `le client en lit une toutes les 4 s) : ${f(versListe)}`,
    );
  }, 300000);
});
