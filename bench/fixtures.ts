// Records for a practice that has run for years: n plausible records of one module with their
// envelope, generated deterministically so that two runs compare the same data.
import { appliquerCalculs, dateDuJour } from '../client/model';
import type { DefinitionModule, Fiche } from '../client/model/types';

const NOMS = [
  'Mabiala',
  'Moukoko',
  'Samba',
  'Itoua',
  'Oba',
  'Nkounkou',
  'Massamba',
  'Loemba',
  'Bouanga',
  'Ngoma',
  'Tchicaya',
  'Kimbembe',
];
const PRENOMS = [
  'Nadia',
  'Gildas',
  'Prisca',
  'Hervé',
  'Mireille',
  'Aïcha',
  'Joël',
  'Élodie',
  'Serge',
  'Chantal',
  'Rodrigue',
  'Grâce',
];
const PRODUITS = [
  'Paracétamol 500 mg',
  'Amoxicilline 1 g',
  'Artéméther-Luméfantrine',
  'Compresses stériles',
  'Ibuprofène 400 mg',
  'Sérum physiologique',
  'Gants d’examen',
  'Métronidazole 250 mg',
];

/** Deterministic pseudo-random numbers (mulberry32), so that a failing run can be played again. */
export function aleatoire(graine: number) {
  let a = graine >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function genererFiches(module: DefinitionModule, n: number, graine = 42): Fiche[] {
  const hasard = aleatoire(graine);
  const entier = (max: number) => Math.floor(hasard() * max);
  const choix = <T>(l: readonly T[]) => l[entier(l.length)]!;
  const debut = Date.UTC(2019, 0, 1);
  const fiches: Fiche[] = [];
  for (let i = 0; i < n; i++) {
    const instant = new Date(debut + entier(7 * 365 * 86400000));
    const fiche: Fiche = {};
    for (const champ of module.champs) {
      const cle = champ.cle;
      if (champ.auto && champ.type === 'texte')
        fiche[cle] = `${champ.auto(instant).slice(0, 9)}${String(i).padStart(4, '0')}`;
      else if (champ.type === 'date') fiche[cle] = dateDuJour(instant);
      else if (champ.type === 'select' || champ.type === 'statut') fiche[cle] = choix(champ.options ?? ['']);
      else if (champ.type === 'entier') fiche[cle] = entier(200);
      else if (champ.type === 'montant') fiche[cle] = (1 + entier(300)) * 500;
      else if (champ.type === 'textarea')
        fiche[cle] = entier(3) === 0 ? 'Revoir dans 15 jours, bien suivre le traitement.' : '';
      else if (cle.includes('telephone'))
        fiche[cle] = `+242 06 ${100 + entier(900)} ${10 + entier(90)} ${10 + entier(90)}`;
      else if (cle === 'designation') fiche[cle] = `${choix(PRODUITS)} (lot ${entier(999)})`;
      else if (cle.includes('nom')) fiche[cle] = `${choix(PRENOMS)} ${choix(NOMS)}`;
      else if (cle === 'heure_rdv')
        fiche[cle] = `${String(7 + entier(11)).padStart(2, '0')}:${choix(['00', '15', '30', '45'])}`;
      else fiche[cle] = `${champ.libelle} ${entier(1000)}`;
    }
    const iso = instant.toISOString();
    const id = `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;
    fiches.push({
      ...appliquerCalculs(module, fiche),
      id,
      op_uuid: `10000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
      cree_le: iso,
      modifie_le: iso,
      version_enregistrement: 1 + entier(3),
      est_exemple: false,
      est_formation: false,
    });
  }
  return fiches;
}
