import { describe, expect, it } from 'vitest';
import {
  IDENTITE,
  MODULES,
  TEXTE_DEMONSTRATION,
  appliquerCalculs,
  exemplesDuModule,
  moduleParId,
  moduleParTable,
  numeroAutomatique,
  valeursParDefaut,
} from './catalogue';
import { libellePays, mentionsDroitePays, paysParCode } from './pays';

const indicateur = (moduleId: string, libelle: string) =>
  moduleParId(moduleId).indicateurs.find((i) => i.libelle === libelle)!;

describe('catalogue', () => {
  it('cinq modules dans leur ordre fixe, chacun avec sa table', () => {
    expect(MODULES.map((m) => [m.id, m.table])).toEqual([
      ['module1', 'patients_dossiers'],
      ['module2', 'consultations_medicales'],
      ['module3', 'rendez_vous_cabinet'],
      ['module4', 'stock_pharmacie'],
      ['module5', 'facturation_medicale'],
    ]);
    expect(IDENTITE.identifiantPaquet).toBe('com.korval.santelia');
  });

  it('chaque colonne et le tri par défaut désignent un champ du module', () => {
    for (const m of MODULES) {
      const cles = m.champs.map((c) => c.cle);
      for (const col of [...m.colonnes, m.triDefaut.colonne]) expect(cles).toContain(col);
    }
  });

  it('un identifiant inconnu retombe sur le premier module', () => {
    expect(moduleParId('module9').id).toBe('module1');
    expect(moduleParTable('stock_pharmacie')?.id).toBe('module4');
    expect(moduleParTable('comptes')).toBeUndefined();
  });
});

describe('valeurs par défaut', () => {
  const maintenant = new Date(2026, 10, 20, 9, 30);
  maintenant.setMilliseconds(42);

  it.each([
    [
      'module1',
      {
        numero_dossier: `DOS-2026-${String(maintenant.getTime() % 10000).padStart(4, '0')}`,
        date_naissance: '',
        sexe: 'Féminin',
        groupe_sanguin: 'Inconnu',
        statut: 'Actif',
        nom_complet: '',
      },
    ],
    ['module3', { date_rdv: '20/11/2026', type_acte: 'Consultation générale', statut: 'En attente', heure_rdv: '' }],
    ['module4', { categorie: 'Antalgique', statut: 'Actif', valeur_stock: 0, date_peremption: '' }],
    ['module5', { mode_reglement: 'Espèces', statut: 'Payée', reste_a_payer: 0 }],
  ])('%s', (id, attendu) => {
    expect(valeursParDefaut(moduleParId(id), maintenant)).toMatchObject(attendu);
  });

  it('un statut a toujours une valeur, même sur une fiche non touchée', () => {
    for (const m of MODULES)
      expect(valeursParDefaut(m, maintenant).statut).toBe(m.champs.find((c) => c.type === 'statut')!.options![0]);
  });

  it('numéro automatique : les quatre derniers chiffres des millisecondes, complétés', () => {
    const t = new Date(2026, 0, 1);
    t.setTime(t.getTime() - (t.getTime() % 10000) + 7);
    expect(numeroAutomatique('REC', t)).toBe(`REC-${t.getFullYear()}-0007`);
  });
});

describe('champs calculés', () => {
  it.each([
    ['module4', { quantite_stock: 18, prix_unitaire: 12500 }, 'valeur_stock', 225000],
    ['module4', { quantite_stock: -3, prix_unitaire: 100 }, 'valeur_stock', 0],
    ['module4', { quantite_stock: '', prix_unitaire: 'x' }, 'valeur_stock', 0],
    ['module5', { montant_total: 30000, montant_verse: 20000 }, 'reste_a_payer', 10000],
    ['module5', { montant_total: 30000, montant_verse: 50000 }, 'reste_a_payer', 0],
    ['module5', { montant_total: '45000' }, 'reste_a_payer', 45000],
  ])('%s %j → %s = %j', (id, valeurs, cle, attendu) => {
    expect(appliquerCalculs(moduleParId(id), valeurs)[cle]).toBe(attendu);
  });
});

describe('exemples', () => {
  it('quinze fiches, dates du jour, texte de démonstration, calculs faits', () => {
    const tous = MODULES.flatMap((m) => exemplesDuModule(m, '13/12/2026'));
    expect(tous).toHaveLength(15);
    const [p1] = exemplesDuModule(moduleParId('module1'), '13/12/2026');
    expect(p1).toMatchObject({
      date_naissance: '13/12/2026',
      antecedents: TEXTE_DEMONSTRATION,
      nom_complet: 'Nadia Mabiala',
    });
    expect(exemplesDuModule(moduleParId('module4'), 'x').map((f) => [f.valeur_stock, f.categorie])).toEqual([
      [225000, 'Antalgique'],
      [74000, 'Antibiotique'],
      [288000, 'Antipaludéen'],
    ]);
    expect(exemplesDuModule(moduleParId('module5'), 'x').map((f) => f.reste_a_payer)).toEqual([0, 10000, 0]);
  });
});

describe('indicateurs', () => {
  it('article en alerte : quantité égale au seuil même « Actif », ou statut « Stock bas »', () => {
    const alerte = indicateur('module4', 'Articles en alerte stock');
    expect(
      alerte.formule([
        { statut: 'Actif', quantite_stock: 6, seuil_alerte: 6 },
        { statut: 'Stock bas', quantite_stock: 100, seuil_alerte: 6 },
        { statut: 'Actif', quantite_stock: 7, seuil_alerte: 6 },
        { statut: 'Actif' },
      ]),
    ).toBe(3);
  });

  it('une facture annulée compte dans le total de la caisse mais pas dans les sommes', () => {
    const fiches = exemplesDuModule(moduleParId('module5'), 'x');
    expect(indicateur('module5', 'Total caisse').formule(fiches)).toBe(3);
    expect(indicateur('module5', 'Total montant total').formule(fiches)).toBe(75000);
    expect(indicateur('module5', 'Reste à recouvrer').formule(fiches)).toBe(10000);
    expect(indicateur('module5', 'Caisse (Payée)').formule(fiches)).toBe(1);
  });

  it('valeur du stock : somme des valeurs enregistrées', () => {
    const fiches = exemplesDuModule(moduleParId('module4'), 'x');
    expect(indicateur('module4', 'Valeur totale du stock').formule(fiches)).toBe(587000);
    expect(indicateur('module4', 'Valeur totale du stock').estMontant).toBe(true);
  });
});

describe('pays', () => {
  it('recherche par code, repli sur le Congo', () => {
    expect(paysParCode('CD').deviseAffichee).toBe('CDF');
    expect(paysParCode('ZZ').code).toBe('CG');
    expect(libellePays(paysParCode('SN'))).toBe('Sénégal (+221 — FCFA)');
    expect(mentionsDroitePays(paysParCode('CG'))).toBe('République du Congo\nDevise : FCFA (XAF)');
  });
});
