import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../model/catalogue';
import type { DefinitionChamp } from '../../model/types';
import { agencerLignes, repartirPourcentages } from './agencement';
import { colonnesMobiles, presentationChamp } from './presentationChamp';
import { profilLargeur } from './profilLargeur';

const champ = (
  cle: string,
  libelle: string,
  type: DefinitionChamp['type'] | 'decimal',
  extra: Partial<DefinitionChamp> = {},
) => ({ cle, libelle, type, ...extra }) as DefinitionChamp;

describe('répartition des pourcentages', () => {
  it.each([
    [[], []],
    [[30], [100]],
    [
      [20, 20, 20],
      [34, 33, 33],
    ],
    [
      [40, 40, 30],
      [37, 36, 27],
    ],
    [
      [10, 20, 20],
      [20, 40, 40],
    ],
    [
      [20, 40, 20, 20],
      [20, 40, 20, 20],
    ],
    [
      [0, 0, 0],
      [34, 33, 33],
    ],
    [
      [30, 20, 20, 20],
      [34, 22, 22, 22],
    ],
    [
      [20, 40, 30, 20],
      [18, 37, 27, 18],
    ],
    [
      [100, 1, 1, 1],
      [93, 10, 10, 10],
    ], // the take-back stops after 4 × n steps,
  ])('%j → %j', (poids, attendu) => expect(repartirPourcentages(poids)).toEqual(attendu));
});

describe('classes de largeur', () => {
  it.each([
    [champ('observations', 'Notes', 'texte'), 'pleine_largeur'],
    [champ('quantite_stock', 'Quantité', 'entier'), 'compact'],
    [champ('nb_enfants', 'Enfants', 'texte'), 'compact'],
    [champ('x', 'Âge du patient', 'texte'), 'compact'],
    [champ('kilometrage', 'Km', 'entier'), 'modere'],
    [champ('numero_piece', 'Pièce', 'texte'), 'modere'],
    [champ('type_acte', 'Type', 'select', { options: ['Contrôle tension / diabète'] }), 'genereux'],
    [champ('categorie', 'Catégorie', 'select', { options: ['A'] }), 'genereux'],
    [champ('sexe', 'Sexe', 'select', { options: ['Féminin'] }), 'modere'],
    [champ('patient_nom', 'Patient', 'texte'), 'etendu'],
    [champ('adresse_domicile', 'Domicile', 'texte'), 'genereux'],
    [champ('ville_x', 'Ville', 'texte'), 'modere'],
    [champ('praticien', 'Médecin', 'texte', { court: true }), 'modere'],
    [champ('diagnostic', 'Diagnostic retenu', 'texte'), 'genereux'],
  ])('%#: %j → %s', (c, profil) => expect(profilLargeur(c).profil).toBe(profil));
});

const lignes = (id: string) => {
  const m = moduleParId(id);
  const agencement = agencerLignes(m.champs);
  const mobiles = colonnesMobiles(m.champs);
  const rangees: string[][] = [];
  for (const c of m.champs) {
    const e = agencement[c.cle]!;
    (rangees[e.ligneIndex] ??= []).push(`${c.cle} ${e.pourcentage} ${mobiles[c.cle]}`);
  }
  return rangees.map((r) => r.join(', '));
};

describe('agencement des formulaires du catalogue', () => {
  it.each([
    [
      'module1',
      [
        'numero_dossier 20 full, nom_complet 40 full, date_naissance 20 full, sexe 20 full',
        'telephone 34 full, groupe_sanguin 33 half, statut 33 half',
        'antecedents 100 full',
      ],
    ],
    [
      'module2',
      [
        'numero_consult 20 half, date_consult 20 half, patient_nom 40 full, praticien 20 full',
        'constantes 18 full, motif_consult 37 full, diagnostic 27 full, statut 18 full',
        'prescription 100 full',
      ],
    ],
    [
      'module3',
      [
        'reference_rdv 20 full, date_rdv 20 full, heure_rdv 20 full, patient_nom 40 full',
        'type_acte 60 full, statut 40 full',
        'observations 100 full',
      ],
    ],
    [
      'module4',
      [
        'code_produit 20 full, designation 40 full, categorie 30 full, quantite_stock 10 full',
        'seuil_alerte 20 full, prix_unitaire 40 full, valeur_stock 40 full',
        'date_peremption 50 full, statut 50 full',
      ],
    ],
    [
      'module5',
      [
        'numero_recu 25 full, date_facture 25 full, patient_nom 50 full',
        'acte_facture 34 full, montant_total 22 full, montant_verse 22 full, reste_a_payer 22 full',
        'mode_reglement 60 full, statut 40 full',
        'observations 100 full',
      ],
    ],
  ])('%s', (id, attendu) => expect(lignes(id)).toEqual(attendu));

  it('agence la création rapide de patient sur deux lignes', () => {
    const champs = moduleParId('module1')
      .champs.filter((c) => c.type !== 'calcule' && c.type !== 'textarea')
      .slice(0, 6);
    const a = agencerLignes(champs);
    expect(champs.map((c) => [a[c.cle]!.ligneIndex, a[c.cle]!.pourcentage])).toEqual([
      [0, 20],
      [0, 40],
      [0, 20],
      [0, 20],
      [1, 50],
      [1, 50],
    ]);
    expect(Object.values(colonnesMobiles(champs))).toEqual(Array(6).fill('full'));
  });

  it('un champ léger isolé emmène le dernier champ d’une rangée de quatre', () => {
    const champs = [10, 20, 20, 20].map((_, i) => champ(`c${i}`, 'x', i === 0 ? 'entier' : 'date'));
    const a = agencerLignes([...champs, champ('statut', 'Statut', 'statut')]);
    expect(['c3', 'statut'].map((c) => [a[c]!.ligneIndex, a[c]!.pourcentage])).toEqual([
      [1, 50],
      [1, 50],
    ]);
  });
});

describe('présentation des champs', () => {
  const m1 = moduleParId('module1');
  const m4 = moduleParId('module4');
  const m5 = moduleParId('module5');
  const m2 = moduleParId('module2');
  const p = (m: typeof m1, cle: string, devise = 'FCFA') =>
    presentationChamp(
      m.champs.find((c) => c.cle === cle)!,
      devise,
    );
  it.each([
    [p(m1, 'nom_complet'), 'Nom et prénoms'],
    [p(m1, 'antecedents'), 'Allergies'],
    [p(m2, 'constantes'), 'Constantes'],
    [p(m2, 'prescription'), 'Ordonnance'],
    [p(m4, 'designation'), 'Médicament'],
    [p(m4, 'prix_unitaire'), 'Prix unitaire (FCFA)'],
    [p(m4, 'valeur_stock'), 'Valeur du stock'],
    [p(m5, 'montant_total'), 'Montant total (FCFA)'],
    [p(m5, 'montant_verse', 'CDF'), 'Montant encaissé (CDF)'],
    [p(m5, 'reste_a_payer'), 'Reste à payer (FCFA)'],
    [p(m5, 'mode_reglement'), 'Règlement'],
  ])('%#: libellé court %j', (presentation, label) => expect(presentation.label).toBe(label));

  it.each([
    [p(m2, 'constantes'), 'Saisir constantes', 'T°, TA, Poids'],
    [p(m4, 'prix_unitaire'), 'Ex. 25 000', 'Chiffres uniquement (espaces auto)'],
    [p(m4, 'quantite_stock'), 'Ex. 1', 'Renseigner : quantité en stock'],
    [p(m4, 'valeur_stock'), 'Saisir valeur du stock', 'Calcul automatique en temps réel'],
    [p(m1, 'statut'), 'Saisir statut', 'Choisir une option'],
    [p(m1, 'antecedents'), 'Précisions ou notes (facultatif)', 'Notes facultatives'],
    [p(m1, 'telephone'), 'Ex. +242 06 612 34 56', 'Renseigner : téléphone whatsapp'],
    [presentationChamp(champ('cout', 'Coût (FCFA)', 'montant')), 'Ex. 25 000', 'Chiffres uniquement (espaces auto)'],
    [presentationChamp(champ('code', 'Code (auto)', 'texte')), 'Saisir code', 'Renseigner : code'],
  ])('%#: indication %j, aide %j', (presentation, placeholder, hint) => {
    expect([presentation.placeholder, presentation.hint]).toEqual([placeholder, hint]);
    expect(presentation.tooltip).toBe(`${presentation.labelComplet} — ${hint}`);
  });

  it('mesure un libellé obligatoire avec son astérisque', () => {
    const qte = m4.champs.find((c) => c.cle === 'quantite_stock')!;
    expect(presentationChamp(qte).largeurEmEstimee).toBe(9.38);
    expect(presentationChamp(qte).compatibleDemiColonne).toBe(false);
    expect(presentationChamp({ ...qte, obligatoire: false })).toMatchObject({
      largeurEmEstimee: 8.5,
      compatibleDemiColonne: true,
    });
  });

  it('donne un poids généreux à une liste dont une option a 26 caractères', () => {
    expect(profilLargeur(champ('choix', 'Choix', 'select', { options: ['a'.repeat(26)] })).poidsBase).toBe(30);
  });
});
