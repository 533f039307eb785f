import { beforeEach, describe, expect, it } from 'vitest';
import { stockageSession } from '../platform/stockage';
import { baseVierge } from './baseDeTest';
import {
  CLE_SESSION,
  compteDeSession,
  creerProprietaire,
  deverrouiller,
  ecrireCompte,
  genererSel,
  hacherSecret,
  lireComptes,
  oublierSession,
} from './comptes';
import {
  MSG_COMPTE_REVOQUE,
  MSG_IDENTIFIANT_INCONNU,
  MSG_IDENTIFIANT_VIDE,
  MSG_PIN_FORMAT,
  MSG_PIN_INCORRECT,
  RAISON_VERROU_DEMARRAGE,
  premierCompteActif,
  situationDemarrage,
  verifierDeverrouillage,
} from './deverrouillage';
import { lireJournal } from './journal';
import { lireStructure, STRUCTURE_DEFAUT, structurePourPays, structureSurDefauts } from './parametres';
import { DESCRIPTIONS_ROLES, droitsDuRole, libelleRole } from './roles';
import type { Compte } from './types';

beforeEach(async () => {
  await baseVierge();
  oublierSession();
});

const compte = (identifiant: string, extra: Partial<Compte> = {}): Compte => ({
  id: `id-${identifiant}`,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant,
  role: 'operateur',
  sel_hex: '00',
  pin_hash_hex: `h:123456`,
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
  ...extra,
});

describe('rôles', () => {
  it.each([
    // role, label, écrire, supprimer, équipe, paramètres, audit
    ['proprietaire', 'Propriétaire', 1, 1, 1, 1, 1],
    ['gestionnaire', 'Gestionnaire', 1, 1, 0, 0, 1],
    ['operateur', 'Opérateur', 1, 0, 0, 0, 0],
    ['lecteur', 'Lecteur', 0, 0, 0, 0, 0],
    ['admin', 'Lecteur', 0, 0, 0, 0, 0],
    ['Proprietaire', 'Lecteur', 0, 0, 0, 0, 0],
    ['constructor', 'Lecteur', 0, 0, 0, 0, 0],
    [undefined, 'Lecteur', 0, 0, 0, 0, 0],
  ])('%s → %s', (role, libelle, e, s, eq, p, a) => {
    expect(libelleRole(role)).toBe(libelle);
    expect(droitsDuRole(role)).toEqual({
      peutEcrire: !!e,
      peutSupprimer: !!s,
      peutGererEquipe: !!eq,
      peutGererParametres: !!p,
      peutVoirAudit: !!a,
    });
  });

  it('les droits rendus sont une copie', () => {
    droitsDuRole('lecteur').peutEcrire = true;
    expect(droitsDuRole('lecteur').peutEcrire).toBe(false);
    expect(Object.keys(DESCRIPTIONS_ROLES)).toEqual(['gestionnaire', 'operateur', 'lecteur']);
  });
});

describe('verifierDeverrouillage (ordre des contrôles)', () => {
  const hacher = async (pin: string) => `h:${pin}`;
  const comptes = [
    compte('Docteur', { role: 'proprietaire' }),
    compte('revoque', { actif: false }),
    compte('casse', { sel_hex: 'zz' }),
  ];
  const casseur = async (pin: string, sel: string) => {
    if (sel === 'zz') throw new Error('sel');
    return hacher(pin);
  };
  it.each([
    ['', '123456', MSG_IDENTIFIANT_VIDE, false],
    ['   ', '12a456', MSG_IDENTIFIANT_VIDE, false],
    ['docteur', '12456', MSG_PIN_FORMAT, false],
    ['docteur', '1234567', MSG_PIN_FORMAT, false],
    ['docteur', '١٢٣٤٥٦', MSG_PIN_FORMAT, false],
    ['inconnu', '123456', MSG_IDENTIFIANT_INCONNU, false],
    ['REVOQUE', '123456', MSG_COMPTE_REVOQUE, false],
    ['docteur', '654321', MSG_PIN_INCORRECT, true],
    ['casse', '123456', MSG_PIN_INCORRECT, true],
  ])('%j / %j → %s', async (identifiant, pin, message, viderPin) => {
    expect(await verifierDeverrouillage(comptes, identifiant, pin, casseur)).toEqual({ ok: false, message, viderPin });
  });

  it('un Propriétaire créé « Docteur » se connecte en tapant « docteur »', async () => {
    const r = await verifierDeverrouillage(comptes, '  docteur ', '123456', hacher);
    expect(r.ok && r.compte.identifiant).toBe('Docteur');
  });

  it('premier compte trouvé, actif ou non', async () => {
    const doublon = [compte('ana', { id: 'a', actif: false }), compte('ANA', { id: 'b' })];
    expect(await verifierDeverrouillage(doublon, 'ana', '123456', hacher)).toMatchObject({
      message: MSG_COMPTE_REVOQUE,
    });
  });
});

describe('démarrage', () => {
  const a = compte('a', { id: 'a', actif: false });
  const b = compte('b', { id: 'b' });
  it.each([
    ['aucun compte', [], 'b', { etat: 'installation' }],
    ['session sur un compte actif', [a, b], 'b', { etat: 'connecte', compte: b }],
    ['session sur un compte révoqué', [a, b], 'a', { etat: 'verrouille', compte: a, raison: RAISON_VERROU_DEMARRAGE }],
    ['session inconnue', [a, b], 'zz', { etat: 'verrouille', compte: a, raison: RAISON_VERROU_DEMARRAGE }],
    ['pas de session', [b], null, { etat: 'verrouille', compte: b, raison: RAISON_VERROU_DEMARRAGE }],
  ])('%s', (_cas, comptes, session, attendu) => {
    expect(situationDemarrage(comptes as Compte[], session as string | null)).toEqual(attendu);
  });

  it('premier compte actif, sinon premier compte, sinon null', () => {
    expect(premierCompteActif([a, b])).toBe(b);
    expect(premierCompteActif([a])).toBe(a);
    expect(premierCompteActif([])).toBeNull();
  });
});

describe('comptes en base', () => {
  it('genererSel : 16 octets par défaut en hexadécimal minuscule', () => {
    expect(genererSel()).toMatch(/^[0-9a-f]{32}$/);
    expect(genererSel(4)).toMatch(/^[0-9a-f]{8}$/);
    expect(genererSel()).not.toBe(genererSel());
  });

  it('creerProprietaire : compte, structure, INITIALISATION, session ; un second refusé', async () => {
    const structure = { ...STRUCTURE_DEFAUT, nomOrganisme: 'Clinique Espoir', signataireNom: 'Dr Awa' };
    const c = await creerProprietaire(' Docteur ', '482913', structure);
    expect(c).toMatchObject({
      identifiant: 'Docteur',
      nom_affiche: 'Docteur',
      nom_complet: 'Dr Awa',
      role: 'proprietaire',
      actif: true,
    });
    expect(c.pin_hash_hex).toBe(await hacherSecret('482913', c.sel_hex));
    expect(await lireComptes()).toEqual([c]);
    expect((await lireStructure()).nomOrganisme).toBe('Clinique Espoir');
    expect((await lireJournal()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ['Docteur', 'INITIALISATION', 'appareil_maitre', 'Clinique Espoir'],
    ]);
    expect(stockageSession.lire(CLE_SESSION)).toBe(c.id);
    expect(await compteDeSession()).toEqual(c);
    await expect(creerProprietaire('autre', '111111', structure)).rejects.toThrow();
    expect((await lireComptes()).length).toBe(1);
  });

  it('deverrouiller : bon PIN → session, compte révoqué refusé même avec le bon PIN', async () => {
    const sel = genererSel();
    const pinHash = await hacherSecret('246810', sel, 600000);
    await ecrireCompte(compte('collab', { id: 'c1', sel_hex: sel, pin_hash_hex: pinHash }));
    await ecrireCompte(compte('parti', { id: 'c2', sel_hex: sel, pin_hash_hex: pinHash, actif: false }));
    expect(await deverrouiller('parti', '246810')).toEqual({ ok: false, message: MSG_COMPTE_REVOQUE, viderPin: false });
    expect(stockageSession.lire(CLE_SESSION)).toBeNull();
    expect(await deverrouiller('Collab', '246811')).toEqual({ ok: false, message: MSG_PIN_INCORRECT, viderPin: true });
    const r = await deverrouiller('Collab', '246810');
    expect(r.ok).toBe(true);
    expect(stockageSession.lire(CLE_SESSION)).toBe('c1');
    oublierSession();
    expect(await compteDeSession()).toBeNull();
  });
});

describe('structure', () => {
  it('valeur stockée posée sur les défauts', () => {
    expect(structureSurDefauts(undefined)).toEqual(STRUCTURE_DEFAUT);
    expect(structureSurDefauts('abîmé')).toEqual(STRUCTURE_DEFAUT);
    expect(structureSurDefauts({ nomOrganisme: 'X', devise: null, logoDataUrl: 'data:' })).toEqual({
      ...STRUCTURE_DEFAUT,
      nomOrganisme: 'X',
      logoDataUrl: 'data:',
    });
    expect(STRUCTURE_DEFAUT.mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
  });

  it.each([
    ['CD', 'CDF', 'République démocratique du Congo\nDevise : CDF (CDF)'],
    ['SN', 'FCFA', 'Sénégal\nDevise : FCFA (XOF)'],
  ])('pays %s', (code, devise, mentionsDroite) => {
    expect(structurePourPays(code)).toEqual({ paysCode: code, devise, mentionsDroite });
  });

  it('absente de la base : les défauts', async () => {
    expect(await lireStructure()).toEqual(STRUCTURE_DEFAUT);
  });
});
