import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId } from '../../model/catalogue';
import type { DefinitionModule } from '../../model/types';
import { structureInitiale } from '../portes/EcranInitialisation';
import { identifiantInitial } from '../portes/EcranDeverrouillage';
import { BROUILLON_INITIAL } from '../session/brouillon';
import type { Compte } from '../../store/types';
import { boutonExemplesVisible, totalFiches } from './Accueil';
import { champsAide, documentAide } from './Aide';
import { horodatageAffiche, texteVerification } from './Journal';

describe('tableau de bord', () => {
  it('additionne les cinq modules, 0 avant le premier comptage', () => {
    expect(totalFiches({})).toBe(0);
    expect(totalFiches({ module1: 3, module5: 2, autre: 100 })).toBe(5);
  });

  it.each([
    [0, false, true, true],
    [1, false, true, false],
    [0, true, true, false],
    [0, false, false, false],
  ])('bouton d’exemples : total %i, secondaire %s, écriture %s → %s', (total, secondaire, ecriture, attendu) => {
    expect(boutonExemplesVisible(total, secondaire, ecriture)).toBe(attendu);
  });
});

describe('journal', () => {
  it('horodatage sans T, coupé à la seconde', () => {
    expect(horodatageAffiche('2026-12-01T03:46:41.372Z')).toBe('2026-12-01 03:46:41');
  });
  it.each([
    [{ intact: true, total: 0 }, 'Chaîne SHA-256 intacte (0 entrées).'],
    [{ intact: true, total: 12 }, 'Chaîne SHA-256 intacte (12 entrées).'],
    [{ intact: false, total: 12, anomalieIndex: 0 }, "Anomalie détectée à l'index 0."],
    [{ intact: false, total: 12, anomalieIndex: 7 }, "Anomalie détectée à l'index 7."],
  ])('%o → %s', (v, texte) => {
    expect(texteVerification(v)).toBe(texte);
  });
});

describe('aide', () => {
  it('liste les champs obligatoires du module', () => {
    const m = MODULES[0]!;
    const obligatoires = m.champs.filter((c) => c.obligatoire).map((c) => c.libelle);
    expect(obligatoires.length).toBeGreaterThan(0);
    expect(champsAide(m)).toBe(obligatoires.join(', '));
  });
  it('sans champ obligatoire : les quatre premiers ; sans document : « Document A4 »', () => {
    const base = moduleParId('module1');
    const sans: DefinitionModule = {
      ...base,
      champs: base.champs.map((c) => ({ ...c, obligatoire: false })),
      documents: [],
    };
    expect(champsAide(sans)).toBe(
      base.champs
        .slice(0, 4)
        .map((c) => c.libelle)
        .join(', '),
    );
    expect(documentAide(sans)).toBe('Document A4');
    expect(documentAide(base)).toBe(base.documents[0]!.nom);
  });
});

describe('installation', () => {
  it('valeurs par défaut des champs laissés vides', () => {
    const s = structureInitiale({ ...BROUILLON_INITIAL, villeSignature: '  ', signataireFonction: '' });
    expect(s).toMatchObject({
      nomOrganisme: 'Mon Entreprise',
      niveaux: [],
      paysCode: 'CG',
      devise: 'FCFA',
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
      villeSignature: 'Brazzaville',
      signataireTitre: '',
      signataireNom: '',
      signataireFonction: 'Le Responsable',
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
  });
  it('valeurs saisies, rognées ; pays de la RDC', () => {
    const s = structureInitiale({
      ...BROUILLON_INITIAL,
      nomOrganisme: ' Clinique Espoir ',
      paysCode: 'CD',
      villeSignature: ' Kinshasa',
      signataireNom: ' Dr Mbala ',
    });
    expect(s).toMatchObject({
      nomOrganisme: 'Clinique Espoir',
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
      villeSignature: 'Kinshasa',
      signataireNom: 'Dr Mbala',
      signataireFonction: 'Le Directeur',
    });
  });
});

describe('écran de verrouillage', () => {
  const compte = (identifiant: string, actif: boolean) => ({ identifiant, actif }) as Compte;
  it.each([
    [[], ''],
    [[compte('a', false), compte('b', true)], 'b'],
    [[compte('a', false), compte('c', false)], 'a'],
  ])('compte proposé', (comptes, attendu) => {
    expect(identifiantInitial(comptes)).toBe(attendu);
  });
});
