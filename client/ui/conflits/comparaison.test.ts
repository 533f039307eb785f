import { describe, expect, it } from 'vitest';
import type { ConflitSync } from '../../sync';
import { badgeSource, lignesComparaison, nomModuleDeTable, titreConflits, versionAffichee } from './comparaison';

describe('fenêtre de conflit : textes', () => {
  it.each([
    [1, 'Conflit de synchronisation (1 restant)'],
    [2, 'Conflit de synchronisation (2 restants)'],
    [3, 'Conflit de synchronisation (3 restants)'],
  ])('%i en attente → %s', (n, titre) => expect(titreConflits(n)).toBe(titre));

  it('module, badge, version absente', () => {
    expect(nomModuleDeTable('stock_pharmacie')).toBe('Pharmacie et consommables');
    expect(nomModuleDeTable('table_x')).toBe('table_x');
    expect(badgeSource('wifi')).toBe('Conflit Wi-Fi (HTTP 409)');
    expect(badgeSource('paquet')).toBe('Conflit paquet local (.json)');
    expect(versionAffichee({})).toBe(1);
    expect(versionAffichee({ version_enregistrement: 4 })).toBe(4);
  });

  it('lignes : celles qui diffèrent d’abord, puis membres locaux et distants manquants, sans champs système, « — »', () => {
    const c: ConflitSync = {
      table: 'patients_dossiers',
      id: 'a',
      source: 'paquet',
      local: {
        id: 'a',
        op_uuid: 'o1',
        version_enregistrement: 2,
        nom_complet: 'Awa',
        telephone: null,
        statut: 'Actif',
        est_exemple: false,
      },
      distant: {
        id: 'a',
        op_uuid: 'o2',
        cree_le: 'x',
        modifie_le: 'y',
        statut: 'Actif',
        nom_complet: 'Awa N.',
        antecedents: 'Asthme',
        champ_libre: 3,
        est_formation: false,
      },
    };
    expect(lignesComparaison(c)).toEqual([
      { cle: 'nom_complet', libelle: 'Nom et prénoms du patient', local: 'Awa', distant: 'Awa N.', differe: true },
      {
        cle: 'antecedents',
        libelle: 'Allergies et antécédents médicaux',
        local: '—',
        distant: 'Asthme',
        differe: true,
      },
      { cle: 'champ_libre', libelle: 'champ_libre', local: '—', distant: '3', differe: true },
      { cle: 'telephone', libelle: 'Téléphone WhatsApp', local: '—', distant: '—', differe: false },
      { cle: 'statut', libelle: 'Statut', local: 'Actif', distant: 'Actif', differe: false },
    ]);
  });
});
