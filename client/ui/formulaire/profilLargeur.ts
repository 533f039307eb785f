// Width class of a form field from the catalogue alone: its key, label and type decide how
// much of a row it asks for (full width, compact, moderate, generous, extended).
import type { DefinitionChamp } from '../../model/types';

export type Profil = 'pleine_largeur' | 'compact' | 'modere' | 'genereux' | 'etendu';

export const POIDS_PROFIL: Record<Profil, number> = {
  pleine_largeur: 100,
  compact: 10,
  modere: 20,
  genereux: 30,
  etendu: 40,
};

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

export const typeDe = (champ: DefinitionChamp) => String(champ.type || 'texte').toLowerCase();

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
