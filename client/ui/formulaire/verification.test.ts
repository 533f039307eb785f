import { describe, expect, it } from 'vitest';
import { moduleParId, valeursParDefaut } from '../../model/catalogue';
import { verifierCreationRapide, verifierFormulaire } from './verification';

const pharmacie = moduleParId('module4');
const patients = moduleParId('module1');
const complet = {
  ...valeursParDefaut(pharmacie),
  designation: 'Fer',
  quantite_stock: 3,
  seuil_alerte: 1,
  prix_unitaire: 100,
};

describe('vérification du formulaire', () => {
  it.each([
    ['complet', {}, {}],
    [
      'obligatoire vide',
      { designation: '   ' },
      { designation: 'Le champ « Médicament ou consommable » est obligatoire.' },
    ],
    [
      'quantité négative',
      { quantite_stock: -3 },
      { quantite_stock: 'Le champ « Quantité en stock » ne peut pas être négatif.' },
    ],
    [
      'montant négatif en texte',
      { prix_unitaire: '-5' },
      { prix_unitaire: 'Le champ « Prix unitaire » ne peut pas être négatif.' },
    ],
    [
      'date inexistante',
      { date_peremption: '31/02/2026' },
      { date_peremption: "La date 31/02/2026 n'existe pas dans le calendrier." },
    ],
    [
      'date incomplète',
      { date_peremption: '31/02' },
      { date_peremption: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' },
    ],
    ['date facultative vide', { date_peremption: '' }, {}],
    [
      'valeurs étranges',
      { designation: { a: 1 }, quantite_stock: null, seuil_alerte: 'abc' },
      { quantite_stock: 'Le champ « Quantité en stock » est obligatoire.' },
    ],
  ])('%s', (_nom, changement, erreurs) => {
    expect(verifierFormulaire(pharmacie, { ...complet, ...changement })).toEqual(erreurs);
  });

  it('un statut jamais touché n’est pas une erreur', () => {
    expect(verifierFormulaire(patients, valeursParDefaut(patients))).not.toHaveProperty('statut');
  });
});

describe('vérification de la création rapide', () => {
  const base = { ...valeursParDefaut(patients), nom_complet: 'Awa', telephone: '+242 06' };
  it.each([
    ['complet', {}, null],
    ['nom vide', { nom_complet: '' }, 'Le champ « Nom et prénoms du patient » est obligatoire.'],
    [
      'date fausse',
      { date_naissance: '32/01/2000' },
      "Date de naissance : La date 32/01/2000 n'existe pas dans le calendrier.",
    ],
    [
      'première erreur seulement',
      { numero_dossier: '', nom_complet: '' },
      'Le champ « N° de dossier » est obligatoire.',
    ],
  ])('%s', (_nom, changement, attendu) =>
    expect(verifierCreationRapide(patients, { ...base, ...changement })).toBe(attendu),
  );
});
