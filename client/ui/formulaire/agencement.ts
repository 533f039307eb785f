// Form layout from the catalogue alone: short labels, placeholders and hints, a width class
// per field, packing into rows of at most four whose percentages add up to 100, and the
// pairing of fields into half-width columns on phones. Pure: recomputed at every draw.
import type { DefinitionChamp } from '../../model/types';

export type Profil = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';

export const POIDS_PROFIL: Record<Profil, number> = {
  pleine_largeur: 100,
  compact: 10,
  modere: 20,
  genereux: 30,
  etendu: 40,
};

export const MAX_CHAMPS_LIGNE = 4;
export const TOTAL_LIGNE = 100;
export const TOTAL_LIGNE_TOLERE = 115;
export const POIDS_LEGER = 30;
export const POURCENTAGE_MINIMUM = 10;
export const LARGEUR_DEMI_COLONNE_EM = 8.6;
export const TELEPHONE_EXEMPLE = '+242 06 612 34 56';

export interface PresentationChamp {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

export interface EntreeAgencement {
  cle: string;
  profil: Profil;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

export type ColonneMobile = 'half' | 'full';

const TEXTE_LONG = [
  'observation',
  'observations',
  'commentaire',
  'commentaires',
  'remarque',
  'remarques',
  'note_long',
  'notelong',
  'notes_long',
  'noteslong',
  'description_long',
  'descriptionlong',
  'protocole',
  'programme_detail',
  'programmedetail',
  'consignes',
  'bibliographie',
];
const CLES_COMPACTES = new Set([
  'age',
  'coefficient',
  'coef',
  'credit',
  'credits',
  'credit_ects',
  'credits_ects',
  'credit_valides',
  'credits_valides',
  'seuil',
  'seuil_alerte',
  'seuil_mini',
  'qte',
  'quantite',
  'quantite_stock',
  'effectif',
  'effectif_presents',
  'nouveaux_visiteurs',
  'taille_foyer',
  'duree',
  'duree_jours',
  'duree_minutes',
  'heures',
  'heures_prevues',
  'temps_compose',
  'note',
  'note_obtenue',
  'note_visee',
  'taux',
  'pourcent',
  'pourcentage',
  'rang',
  'etage',
  'places',
  'chambres',
  'pax',
  'score',
  'code_postal',
  'cp',
]);
const NOMBRE_MESURE = [
  'kilometr',
  'compteur',
  'annee',
  'surface',
  'superficie',
  'montant',
  'prix',
  'cout',
  'valeur',
  'budget',
  'solde',
  'reste',
  'verse',
  'attendu',
  'salaire',
  'loyer',
  'taxe',
];
const NOM_LARGE = [
  'nom_complet',
  'nom_prenom',
  'client_nom',
  'patient_nom',
  'conducteur_nom',
  'nom_patient',
  'nom_client',
  'nom_fidele',
  'nom_organisme',
  'nom_structure',
  'signataire_nom',
  'chauffeur',
  'beneficiaire',
  'employe',
  'salarie',
  'fidele',
  'responsable',
  'prescripteur',
  'enseignant',
  'designation',
  'intitule',
  'libelle',
  'motif',
  'sujet',
  'theme',
  'objet',
  'formation',
  'matiere',
  'medicament',
  'article',
  'prestation',
  'evenement',
  'email',
  'courriel',
];
const LIEU_CORPS = [
  'adresse',
  'rue',
  'avenue',
  'boulevard',
  'voie',
  'lieu',
  'emplacement',
  'etablissement',
  'universite',
  'centre',
  'organisme',
  'prestataire',
  'fournisseur',
  'grossiste',
  'bailleur',
  'compagnie',
  'hotel',
  'destination',
  'consulat',
  'departement',
  'ministere',
  'classe_therapeutique',
  'categorie',
  'rubrique',
  'poste',
  'volet',
  'bloc',
  'service',
  'guichet',
  'chapitre',
  'procedure',
  'itineraire',
  'trajet',
  'bien',
  'logement',
  'immeuble',
  'fonction',
  'signataire_fonction',
  'mutuelle',
  'entite',
];
const MOT_MODERE = [
  'ville',
  'commune',
  'localite',
  'quartier',
  'cellule',
  'pays',
  'zone',
  'telephone',
  'tel',
  'whatsapp',
  'date',
  'statut',
  'etat',
  'mode_',
  'sens',
  'type_',
  'session',
  'serie',
  'niveau',
  'salle',
  'amphi',
  'rayon',
  'creneau',
  'plaque',
  'immatriculation',
  'lot',
  'code',
  'ref',
  'reference',
  'numero',
  'num',
  'matricule',
  'civilite',
  'sexe',
  'genre',
  'pin',
  'identifiant',
  'kilometr',
  'surface',
  'superficie',
];

const contientUn = (cle: string, mots: readonly string[]) => mots.some((m) => cle.includes(m));

/** True when the text holds one of the words as a whole word (case-insensitive). */
function contientMot(texte: string, mots: readonly string[]): boolean {
  const t = texte.toLowerCase();
  return mots.some((mot) =>
    new RegExp(`(^|[^\\p{L}\\p{N}])${mot.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}($|[^\\p{L}\\p{N}])`, 'u').test(t),
  );
}

const typeDe = (champ: DefinitionChamp) => String(champ.type || 'texte').toLowerCase();

export function profilLargeur(champ: DefinitionChamp): { profil: Profil; poidsBase: number } {
  const p = (profil: Profil) => ({ profil, poidsBase: POIDS_PROFIL[profil] });
  const cle = champ.cle.trim().toLowerCase();
  const libelle = (champ.libelle ?? '').trim();
  const type = typeDe(champ);
  if (type === 'textarea' || contientUn(cle, TEXTE_LONG)) return p('pleine_largeur');
  if (CLES_COMPACTES.has(cle) || /^(nb|nombre)_[a-z0-9_]+$/.test(cle) || contientMot(libelle, ['âge', 'age']))
    return p('compact');
  if ((type === 'entier' || type === 'decimal') && !contientUn(cle, NOMBRE_MESURE)) return p('compact');
  if (['date', 'montant', 'calcule', 'statut', 'booleen'].includes(type)) return p('modere');
  if (/^(code|ref|reference|numero|num|matricule)(_|$)/.test(cle) || type === 'reference') return p('modere');
  if (type === 'select') {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return p(plusLongue > 24 || contientUn(cle, LIEU_CORPS) ? 'genereux' : 'modere');
  }
  if (contientUn(cle, NOM_LARGE) || contientMot(libelle, ['nom complet'])) return p('etendu');
  if (contientUn(cle, LIEU_CORPS) || contientMot(libelle, ['adresse'])) return p('genereux');
  if (
    contientUn(cle, MOT_MODERE) ||
    contientMot(libelle, ['ville', 'commune', 'localité', 'localite', 'téléphone', 'telephone'])
  )
    return p('modere');
  if (champ.court) return p('modere');
  return p('genereux');
}

/** Whole percentages of one row, adding up to 100, none below 10. */
export function repartirPourcentages(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const total = poids.reduce((a, b) => a + b, 0);
  if (total <= 0) {
    const part = Math.floor(100 / n);
    return poids.map((_, i) => (i === 0 ? part + (100 - part * n) : part));
  }
  if (total === 100) return [...poids];
  const exactes = poids.map((w) => (w / total) * 100);
  const parts = exactes.map((e) => Math.max(POURCENTAGE_MINIMUM, Math.floor(e)));
  let somme = parts.reduce((a, b) => a + b, 0);
  if (somme < 100) {
    const ordre = poids
      .map((w, i) => ({ i, frac: exactes[i]! - Math.floor(exactes[i]!), w }))
      .sort((a, b) => b.frac - a.frac || b.w - a.w || a.i - b.i);
    for (let k = 0; somme < 100; k++, somme++) parts[ordre[k % n]!.i]! += 1;
  } else if (somme > 100) {
    const ordre = parts.map((part, i) => ({ i, part })).sort((a, b) => b.part - a.part || a.i - b.i);
    for (let pas = 0, k = 0; somme > 100 && pas < 4 * n; pas++, k++) {
      const i = ordre[k % n]!.i;
      if (parts[i]! > POURCENTAGE_MINIMUM) {
        parts[i]! -= 1;
        somme--;
      }
    }
  }
  return parts;
}

interface Ligne {
  champs: { cle: string; profil: Profil; poids: number }[];
  total: number;
}

export function agencerLignes(champs: readonly DefinitionChamp[]): Record<string, EntreeAgencement> {
  const lignes: Ligne[] = [];
  let ouverte: Ligne = { champs: [], total: 0 };
  const fermer = () => {
    if (ouverte.champs.length) lignes.push(ouverte);
    ouverte = { champs: [], total: 0 };
  };
  for (const champ of champs) {
    const { profil, poidsBase } = profilLargeur(champ);
    const entree = { cle: champ.cle, profil, poids: poidsBase };
    if (profil === 'pleine_largeur') {
      fermer();
      lignes.push({ champs: [entree], total: poidsBase });
      continue;
    }
    if (ouverte.champs.length && (ouverte.total + poidsBase > TOTAL_LIGNE || ouverte.champs.length >= MAX_CHAMPS_LIGNE))
      fermer();
    ouverte.champs.push(entree);
    ouverte.total += poidsBase;
  }
  fermer();

  for (let r = 1; r < lignes.length;) {
    const ligne = lignes[r]!;
    const precedente = lignes[r - 1]!;
    const seul = ligne.champs.length === 1 ? ligne.champs[0]! : undefined;
    if (seul && seul.poids <= POIDS_LEGER && precedente.champs[0]!.profil !== 'pleine_largeur') {
      if (precedente.champs.length < MAX_CHAMPS_LIGNE && precedente.total + seul.poids <= TOTAL_LIGNE_TOLERE) {
        precedente.champs.push(seul);
        precedente.total += seul.poids;
        lignes.splice(r, 1);
        continue;
      }
      if (precedente.champs.length >= 2) {
        const dernier = precedente.champs.pop()!;
        precedente.total -= dernier.poids;
        ligne.champs.unshift(dernier);
        ligne.total += dernier.poids;
      }
    }
    r++;
  }

  const resultat: Record<string, EntreeAgencement> = {};
  lignes.forEach((ligne, ligneIndex) => {
    const parts = repartirPourcentages(ligne.champs.map((c) => c.poids));
    ligne.champs.forEach((c, i) => {
      resultat[c.cle] = { cle: c.cle, profil: c.profil, poidsBase: c.poids, pourcentage: parts[i]!, ligneIndex };
    });
  });
  return resultat;
}

const LARGEUR_CARACTERE: [RegExp, number][] = [
  [/[MW@#%]/, 0.92],
  [/[A-ZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ]/, 0.68],
  [/[mw]/, 0.78],
  [/[il1!.,;:'’|()[\] ]/, 0.32],
  [/[frtj\-/]/, 0.42],
];

export function largeurTexteEm(texte: string): number {
  let total = 0;
  for (const c of texte) total += LARGEUR_CARACTERE.find(([re]) => re.test(c))?.[1] ?? 0.56;
  return Math.round(total * 100) / 100;
}

const DEVISES_PARENTHESE = /\(\s*(fcfa|xaf|xof|cdf|usd|eur|f cfa)\s*\)/gi;
const MOTS_VIDES = ['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'et', 'ou', 'en', 'à', 'pour'];

function raccourcir(base: string): string {
  if (/^mode de r[èe]glement( utilis[ée]e?)?$/i.test(base.trim())) return 'Règlement';
  let t = base
    .replace(/\([^)]*\)/g, ' ')
    .replace(/ {2,}/g, ' ')
    .replace(/\s+/g, ' ');
  if (t.length > 24) {
    const coupe = /\s*[,;:]\s*/.exec(t);
    if (coupe) t = t.slice(0, coupe.index);
  }
  t = t.trim();
  t = t.charAt(0).toUpperCase() + t.slice(1);
  if (t.length > 22) {
    let reconstruit = '';
    for (const mot of t.split(' ')) {
      const essai = reconstruit ? `${reconstruit} ${mot}` : mot;
      if (essai.length > 22 && reconstruit.length >= 6) break;
      reconstruit = essai;
    }
    t = reconstruit;
  }
  if (t.length >= 5) {
    const mots = t.split(' ');
    const dernier = mots[mots.length - 1]!.toLowerCase();
    if (mots.length > 1 && MOTS_VIDES.includes(dernier)) mots.pop();
    return mots.join(' ') || base;
  }
  return t || base;
}

const premiereMajuscule = (t: string) => t.charAt(0).toUpperCase() + t.slice(1);

export function estChampMontantLibelle(champ: DefinitionChamp): boolean {
  const cle = champ.cle.toLowerCase();
  const type = typeDe(champ);
  if (type === 'montant') return true;
  if (type !== 'calcule') return false;
  if (['moyenne', 'pct', 'pourcent'].some((m) => cle.includes(m))) return false;
  const marque = /\b(fcfa|xaf|xof|cdf|f cfa)\b/i.test(champ.libelle ?? '');
  return (
    marque ||
    ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'].some((m) => cle.includes(m))
  );
}

export function presentationChamp(champ: DefinitionChamp, devise = 'FCFA'): PresentationChamp {
  const labelComplet = (champ.libelle ?? '').trim() || champ.cle;
  const parenthese = /\(([^)]*)\)/.exec(labelComplet)?.[1]?.trim() ?? '';
  const base = labelComplet.replace(DEVISES_PARENTHESE, '').replace(/\s+/g, ' ').trim();
  const court = raccourcir(base);
  const courtSansDevise = court.replace(DEVISES_PARENTHESE, '').replace(/\s+/g, ' ').trim();
  const montant = estChampMontantLibelle(champ);
  const label = montant ? `${courtSansDevise} (${devise || 'FCFA'})` : courtSansDevise;
  const largeurEmEstimee = largeurTexteEm(champ.obligatoire ? `${label} *` : label);
  const type = typeDe(champ);
  const cle = champ.cle.toLowerCase();
  const compatibleDemiColonne =
    !champ.reference &&
    type !== 'textarea' &&
    largeurEmEstimee <= LARGEUR_DEMI_COLONNE_EM &&
    (['date', 'montant', 'entier', 'decimal', 'calcule', 'statut'].includes(type) ||
      (type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
      (type === 'texte' && !!champ.court));
  const enMinuscules = courtSansDevise.toLowerCase();
  let placeholder: string;
  if (type === 'montant') placeholder = 'Ex. 25 000';
  else if (type === 'entier') placeholder = 'Ex. 1';
  else if (type === 'decimal') placeholder = 'Ex. 10,5';
  else if (/telephone|tel|whatsapp/.test(cle)) placeholder = `Ex. ${TELEPHONE_EXEMPLE}`;
  else if (type === 'textarea') placeholder = 'Précisions ou notes (facultatif)';
  else placeholder = `Saisir ${enMinuscules}`;
  let hint: string;
  if (parenthese && !/^(fcfa|xaf|xof|cdf|auto)$/i.test(parenthese)) hint = premiereMajuscule(parenthese);
  else if (type === 'montant') hint = 'Chiffres uniquement (espaces auto)';
  else if (type === 'calcule') hint = 'Calcul automatique en temps réel';
  else if (type === 'select' || type === 'statut') hint = 'Choisir une option';
  else if (type === 'textarea') hint = 'Notes facultatives';
  else hint = `Renseigner : ${enMinuscules}`;
  return {
    label,
    labelComplet,
    placeholder,
    hint,
    tooltip: `${labelComplet} — ${hint}`,
    largeurEmEstimee,
    compatibleDemiColonne,
  };
}

export function colonnesMobiles(champs: readonly DefinitionChamp[], devise = 'FCFA'): Record<string, ColonneMobile> {
  const resultat: Record<string, ColonneMobile> = {};
  let attente: string | undefined;
  for (const champ of champs) {
    if (presentationChamp(champ, devise).compatibleDemiColonne) {
      if (attente === undefined) attente = champ.cle;
      else {
        resultat[attente] = 'half';
        resultat[champ.cle] = 'half';
        attente = undefined;
      }
    } else {
      if (attente !== undefined) resultat[attente] = 'full';
      attente = undefined;
      resultat[champ.cle] = 'full';
    }
  }
  if (attente !== undefined) resultat[attente] = 'full';
  return resultat;
}
