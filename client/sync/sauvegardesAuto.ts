// The automatic backups of the desktop: counts use with unsaved changes, seals the backup
// content to the installation's public key, writes it to each place, reads each file back and
// decrypts it with the file key still in memory before it counts, then rotates each place.
// Nothing runs while a restore, an import or a package holds the tables, and the work yields
// between slices so the screen stays usable; its progress is published to the screens.
import { maintenant } from '../platform/horloge';
import { repeter as repeterPlateforme, type Repeter } from '../platform/minuterie';
import type { DossiersSauvegarde, SupportAmovible } from '../platform/dossiersSauvegarde';
import {
  CLE_CLES_SAUVEGARDE,
  CLE_ETAT_SAUVEGARDES,
  ecrireMeta,
  lireMeta,
  operationEnCours,
  surModificationTables,
  type Structure,
} from '../store';
import { depuisBase64 } from './base64';
import { octetsEnBase64 } from './format';
import {
  apresTentative,
  apresUsage,
  auDemarrage,
  ETAT_INITIAL,
  fichiersASupprimer,
  MOTIF_NOM_AUTO,
  nomFichierAuto,
  type EtatSauvegardes,
} from './planSauvegardes';
import { construireContenuSauvegarde } from './sauvegarde';
import {
  changerPhraseCles,
  creerClesSauvegarde,
  scellerSauvegarde,
  verifierRelecture,
  type ClesSauvegarde,
} from './sauvegardeScellee';

export const LIEU_DOCUMENTS = '';
const TIC_MS = 60_000;
// A gap longer than this between two ticks is sleep or a closed lid, not use.
const TIC_MAX_MS = 5 * 60_000;

export interface SauvegardeListee {
  lieu: string;
  nom: string;
  taille: number;
  ms: number;
  verifiee: boolean;
}

export interface VueSauvegardes {
  disponible: boolean;
  cles: ClesSauvegarde | null;
  etat: EtatSauvegardes;
  enCours: boolean;
  progression: string;
  /** Messages of the last attempt (second place missing, a file that did not read back). */
  remarques: string[];
}

export type ResultatSauvegardeAuto = { ok: boolean; message: string; remarques: string[] };

export interface DependancesSauvegardes {
  dossiers: DossiersSauvegarde;
  structure: () => Structure | Promise<Structure>;
  repeter?: Repeter;
}

const msg = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

export function creerSauvegardesAuto(d: DependancesSauvegardes) {
  let etat: EtatSauvegardes = { ...ETAT_INITIAL };
  let cles: ClesSauvegarde | null = null;
  let enCours = false;
  let progression = '';
  let remarques: string[] = [];
  let arreter: (() => void)[] = [];
  let dernierTic = 0;
  const abonnes = new Set<(v: VueSauvegardes) => void>();

  const vue = (): VueSauvegardes => ({
    disponible: d.dossiers.disponible(),
    cles,
    etat,
    enCours,
    progression,
    remarques,
  });
  const publier = () => abonnes.forEach((f) => f(vue()));
  const memoriser = async (suite: EtatSauvegardes) => {
    etat = suite;
    await ecrireMeta(CLE_ETAT_SAUVEGARDES, etat);
    publier();
  };

  async function charger(): Promise<void> {
    const lu = await lireMeta(CLE_ETAT_SAUVEGARDES);
    etat = { ...ETAT_INITIAL, ...(typeof lu === 'object' && lu ? (lu as Partial<EtatSauvegardes>) : {}) };
    cles = ((await lireMeta(CLE_CLES_SAUVEGARDE)) as ClesSauvegarde | undefined) ?? null;
  }

  /** Writes, reads back and rotates one place; the file counts only when it reads back. */
  async function versLieu(lieu: string, nom: string, base64: string, temoin: Parameters<typeof verifierRelecture>[1]) {
    await d.dossiers.ecrire(lieu, nom, base64);
    etat = { ...etat, fichiersEcrits: [...new Set([...etat.fichiersEcrits, nom])] };
    const relu = depuisBase64(await d.dossiers.lire(lieu, nom));
    const verifie = relu !== null && (await verifierRelecture(relu, temoin));
    if (verifie) etat = { ...etat, fichiersVerifies: [...new Set([...etat.fichiersVerifies, nom])] };
    // Only this installation's automatic files are candidates; a copy put there by hand, a
    // manual backup or another installation's file is never touched.
    const presents = (await d.dossiers.lister(lieu)).map((f) => f.nom);
    const candidats = presents
      .filter((n) => etat.fichiersEcrits.includes(n) && (verifie || n !== nom))
      .map((n) => ({ nom: n, ms: Number(MOTIF_NOM_AUTO.exec(n)?.[1] ?? 0) }));
    for (const vieux of fichiersASupprimer(candidats)) await d.dossiers.supprimer(lieu, vieux);
    return verifie;
  }

  /** One automatic backup now, unless one runs, a long operation holds the tables, or no
   *  phrase was set. Never throws. */
  async function sauvegarder(): Promise<ResultatSauvegardeAuto> {
    if (!d.dossiers.disponible())
      return {
        ok: false,
        message: 'Sauvegardes automatiques indisponibles hors de l’application de bureau.',
        remarques: [],
      };
    if (enCours) return { ok: false, message: 'Une sauvegarde automatique est déjà en cours.', remarques: [] };
    const occupe = operationEnCours();
    if (occupe) return { ok: false, message: `Sauvegarde reportée : ${occupe} en cours.`, remarques: [] };
    if (!cles) return { ok: false, message: 'Définissez d’abord une phrase de sauvegarde.', remarques: [] };
    enCours = true;
    remarques = [];
    const etape = (t: string) => {
      progression = t;
      publier();
    };
    const debut = maintenant();
    let resultat: ResultatSauvegardeAuto;
    try {
      etape('Lecture des fiches…');
      const contenu = await construireContenuSauvegarde(await d.structure());
      const { octets, temoin } = await scellerSauvegarde(contenu, cles, debut, etape);
      const base64 = await octetsEnBase64(octets);
      const nom = nomFichierAuto(debut.getTime(), cles.cle_id);
      etape('Écriture et relecture dans Documents…');
      const premier = await versLieu(LIEU_DOCUMENTS, nom, base64, temoin).catch((e: unknown) => {
        remarques.push(`Documents : ${msg(e)}`);
        return false;
      });
      if (!premier && remarques.length === 0) remarques.push('Documents : le fichier écrit ne se relit pas.');
      if (etat.secondLieu) {
        etape('Écriture et relecture sur le support amovible…');
        const second = etat.secondLieu;
        const present = (await d.dossiers.supports()).some((s) => s.chemin === second);
        if (!present)
          remarques.push(`Le support amovible « ${second} » est absent : sauvegarde faite dans Documents seulement.`);
        else {
          const ok = await versLieu(second, nom, base64, temoin).catch((e: unknown) => {
            remarques.push(`Support amovible : ${msg(e)}`);
            return true; // reported above, not a second message
          });
          if (!ok) remarques.push('Support amovible : le fichier écrit ne se relit pas.');
        }
      }
      resultat = premier
        ? { ok: true, message: 'Sauvegarde automatique vérifiée.', remarques }
        : { ok: false, message: remarques[0] ?? 'Échec de la sauvegarde.', remarques };
    } catch (e) {
      resultat = { ok: false, message: msg(e), remarques };
    }
    enCours = false;
    progression = '';
    // Rotation keeps at most 11 files a place: older names need not be remembered.
    const recents = (l: string[]) => l.slice(-60);
    etat = { ...etat, fichiersEcrits: recents(etat.fichiersEcrits), fichiersVerifies: recents(etat.fichiersVerifies) };
    await memoriser(apresTentative(etat, { ms: debut.getTime(), ok: resultat.ok, message: resultat.message }));
    return resultat;
  }

  async function tic(): Promise<void> {
    const t = maintenant().getTime();
    const ecoule = Math.min(Math.max(0, t - dernierTic), TIC_MAX_MS);
    dernierTic = t;
    const { etat: suite, due } = apresUsage(etat, ecoule);
    await memoriser(suite);
    if (due) await sauvegarder();
  }

  return {
    vue,
    abonner(f: (v: VueSauvegardes) => void): () => void {
      abonnes.add(f);
      return () => void abonnes.delete(f);
    },
    sauvegarder,
    /** Loads the state, runs the start-of-day backup when due, then counts use every minute. */
    async demarrer(): Promise<void> {
      this.arreter();
      await charger();
      const { etat: suite, due } = auDemarrage(etat, maintenant().getTime());
      await memoriser(suite);
      dernierTic = maintenant().getTime();
      arreter.push(
        surModificationTables(() => {
          etat = { ...etat, derniereModification: maintenant().getTime() };
          publier();
        }),
        (d.repeter ?? repeterPlateforme)(() => void tic(), TIC_MS),
      );
      if (due && d.dossiers.disponible()) await sauvegarder();
    },
    arreter(): void {
      arreter.forEach((f) => f());
      arreter = [];
    },
    /** Counts `ms` of use at once (what a minute tick does). */
    tic,
    async definirPhrase(phrase: string): Promise<void> {
      cles = await creerClesSauvegarde(phrase, maintenant());
      await ecrireMeta(CLE_CLES_SAUVEGARDE, cles);
      publier();
    },
    async changerPhrase(ancienne: string, nouvelle: string): Promise<void> {
      if (!cles) throw new Error('Aucune phrase de sauvegarde n’est définie.');
      cles = await changerPhraseCles(cles, ancienne, nouvelle, maintenant());
      await ecrireMeta(CLE_CLES_SAUVEGARDE, cles);
      publier();
    },
    async choisirSecondLieu(chemin: string | null): Promise<void> {
      await memoriser({ ...etat, secondLieu: chemin });
    },
    supports: (): Promise<SupportAmovible[]> => d.dossiers.supports(),
    /** The automatic files of each place, newest first; a missing place gives a remark. */
    async lister(): Promise<{ fichiers: SauvegardeListee[]; remarques: string[] }> {
      const fichiers: SauvegardeListee[] = [];
      const notes: string[] = [];
      for (const lieu of [LIEU_DOCUMENTS, ...(etat.secondLieu ? [etat.secondLieu] : [])]) {
        try {
          for (const f of await d.dossiers.lister(lieu)) {
            const ms = Number(MOTIF_NOM_AUTO.exec(f.nom)?.[1] ?? 0);
            fichiers.push({ lieu, nom: f.nom, taille: f.taille, ms, verifiee: etat.fichiersVerifies.includes(f.nom) });
          }
        } catch (e) {
          notes.push(msg(e));
        }
      }
      return { fichiers: fichiers.sort((a, b) => b.ms - a.ms), remarques: notes };
    },
  };
}

export type SauvegardesAuto = ReturnType<typeof creerSauvegardesAuto>;
