import { beforeEach, describe, expect, it, vi } from 'vitest';
import { definirHorloge } from '../platform/horloge';
import { baseVierge } from '../store/baseDeTest';
import { ecrireCompte, hacherSecret, lireComptes, lireJournal, type Compte } from '../store';
import {
  basculerActifCollaborateur,
  creerCollaborateur,
  filtrerPin,
  inviterCollaborateur,
  messageDeLInvitation,
  MSG_CODE_FORMAT,
  MSG_CODE_INCONNU,
  MSG_IDENTIFIANT_EXISTANT,
  MSG_SAISIE_INCOMPLETE,
  verifierCodeInvitation,
  verifierSaisieCollaborateur,
  type SaisieCollaborateur,
} from './collaborateurs';
import { ETAT_WIFI_ARRETE, lireEtatEquipe, modifierEtatEquipe, reinitialiserEtatEquipe } from './etatEquipe';
import { creerInvitation, lireInvitationsStockees, RAISON_CONSOMMEE, RAISON_EXPIREE } from './invitations';

const hachage = vi.hoisted(() => ({ echouerAu: 0, appels: 0 }));
vi.mock('../store', async (original) => {
  const store = await original<typeof import('../store')>();
  return {
    ...store,
    hacherSecret: (secret: string, sel: string, iterations?: number) => {
      hachage.appels++;
      if (hachage.appels === hachage.echouerAu) return Promise.reject(new Error('PBKDF2 interrompu'));
      return store.hacherSecret(secret, sel, iterations);
    },
  };
});

const PROPRIETAIRE: Compte = {
  id: 'p',
  identifiant: 'dr.awa',
  nom_affiche: 'dr.awa',
  nom_complet: 'Dr Awa Diallo',
  role: 'proprietaire',
  sel_hex: '00',
  pin_hash_hex: '00',
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
};

const saisie = (extra: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
  nomComplet: ' Jean Dupont ',
  identifiant: ' Jean.Dupont ',
  motDePasse: 'secret',
  pin: '123456',
  role: 'operateur',
  telephone: ' +242 06 000 ',
  ...extra,
});

beforeEach(async () => {
  await baseVierge();
  reinitialiserEtatEquipe();
  hachage.echouerAu = 0;
  hachage.appels = 0;
  await ecrireCompte(PROPRIETAIRE);
  modifierEtatEquipe({ compteConnecte: PROPRIETAIRE });
});

describe('contrôles de la saisie', () => {
  const existants = ['jean.dupont', 'élodie', 'ɔkɛ'].map((identifiant) => ({ ...PROPRIETAIRE, identifiant }));
  it.each([
    ['complet', {}, null],
    ['nom vide', { nomComplet: '  ' }, MSG_SAISIE_INCOMPLETE],
    ['identifiant vide', { identifiant: ' ' }, MSG_SAISIE_INCOMPLETE],
    ['mot de passe de 5', { motDePasse: '12345' }, MSG_SAISIE_INCOMPLETE],
    ['mot de passe de 6 espaces (compté sans rognage)', { motDePasse: '      ' }, null],
    ['PIN de 5 chiffres', { pin: '12345' }, MSG_SAISIE_INCOMPLETE],
    ['PIN tapé 12a45', { pin: filtrerPin('12a45') }, MSG_SAISIE_INCOMPLETE],
    ['identifiant en majuscules', { identifiant: 'JEAN.DUPONT' }, MSG_IDENTIFIANT_EXISTANT],
    ['majuscule accentuée', { identifiant: 'ÉLODIE' }, MSG_IDENTIFIANT_EXISTANT],
    ['accent décomposé', { identifiant: 'E\u0301lodie' }, MSG_IDENTIFIANT_EXISTANT],
    ['lingala en majuscules', { identifiant: 'ƆKƐ' }, MSG_IDENTIFIANT_EXISTANT],
    ['autre lettre accentuée : autre identifiant', { identifiant: 'elodie' }, null],
  ])('%s', (_nom, extra, attendu) => {
    expect(verifierSaisieCollaborateur(saisie({ identifiant: 'nouveau', ...extra }), existants)).toBe(attendu);
  });

  it('le champ PIN ne garde que 6 chiffres', () => {
    expect(filtrerPin('12a45')).toBe('1245');
    expect(filtrerPin('1234567890')).toBe('123456');
  });
});

describe('creerCollaborateur', () => {
  it('écrit le compte avec ses deux empreintes et sa première invitation', async () => {
    const etapes: string[] = [];
    const r = await creerCollaborateur(saisie(), (t) => etapes.push(t));
    expect(r.ok).toBe(true);
    expect(etapes).toHaveLength(2);
    const compte = (await lireComptes()).find((c) => c.role !== 'proprietaire')!;
    expect(Object.keys(compte)).toEqual([
      'id',
      'identifiant',
      'nom_affiche',
      'nom_complet',
      'role',
      'sel_hex',
      'pin_hash_hex',
      'mot_de_passe_hash_hex',
      'actif',
      'premier_acces',
      'telephone_whatsapp',
      'cree_le',
    ]);
    expect(compte).toMatchObject({
      identifiant: 'jean.dupont',
      nom_affiche: 'jean.dupont',
      nom_complet: 'Jean Dupont',
      role: 'operateur',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 000',
    });
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(compte.pin_hash_hex).toBe(await hacherSecret('123456', compte.sel_hex));
    expect(compte.mot_de_passe_hash_hex).toBe(await hacherSecret('secret', compte.sel_hex));

    const invitations = (await lireInvitationsStockees())!;
    expect(invitations[0]).toMatchObject({ collaborateur_id: compte.id, identifiant: 'jean.dupont', statut: 'active' });
    expect(lireEtatEquipe().invitationAffichee).toEqual(invitations[0]);
    expect(r.message).toBe(
      `Collaborateur créé (premier accès protégé). Invitation ${invitations[0]!.code} valable 15 minutes prête.`,
    );
    const [entree] = await lireJournal();
    expect(entree).toMatchObject({
      utilisateur: 'dr.awa',
      action: 'AJOUT_COLLABORATEUR',
      cible: 'jean.dupont',
      details: 'operateur',
    });

    expect(await creerCollaborateur(saisie({ identifiant: 'JEAN.DUPONT' }))).toEqual({
      ok: false,
      message: MSG_IDENTIFIANT_EXISTANT,
    });
  });

  it.each([1, 2])('un hachage qui échoue (n° %i) ne laisse ni compte ni invitation', async (n) => {
    hachage.echouerAu = n;
    const r = await creerCollaborateur(saisie());
    expect(r.ok).toBe(false);
    expect(r.message).toContain('PBKDF2 interrompu');
    expect(await lireComptes()).toEqual([PROPRIETAIRE]);
    expect(await lireInvitationsStockees()).toBeNull();
    expect(lireEtatEquipe().invitations).toEqual([]);
  });

  it('deux envois pendant le hachage ne créent qu’un compte', async () => {
    const [a, b] = await Promise.all([creerCollaborateur(saisie()), creerCollaborateur(saisie())]);
    expect([a.ok, b.ok].sort()).toEqual([false, true]);
    expect(await lireComptes()).toHaveLength(2);
    expect(await lireInvitationsStockees()).toHaveLength(1);
  });
});

describe('invitations du propriétaire', () => {
  const collaborateur: Compte = {
    ...PROPRIETAIRE,
    id: 'c',
    identifiant: 'aminata',
    nom_complet: 'Aminata K.',
    role: 'lecteur',
  };

  it('inviter sans numéro WhatsApp donne un numéro vide', async () => {
    const r = await inviterCollaborateur(collaborateur);
    const i = lireEtatEquipe().invitations[0]!;
    expect(i.telephone_whatsapp).toBe('');
    expect(r.message).toBe(`Nouvelle invitation 15 minutes générée pour Aminata K. : code ${i.code}.`);
    expect(await lireInvitationsStockees()).toEqual([i]);
  });

  it('vérifier un code : format, inconnu, le plus récent validé, tous consommés, puis réutilisation refusée', async () => {
    const instant = new Date('2026-03-09T07:00:00.000Z');
    const ancienne = creerInvitation('x', 'ancien', 'Ancien', '', 'http://h', instant, '111111');
    const recente = creerInvitation('c', 'aminata', 'Aminata K.', '', 'http://h', instant, '111111');
    modifierEtatEquipe({ invitations: [recente, ancienne] });
    definirHorloge(() => instant);
    expect((await verifierCodeInvitation('12 45')).message).toBe(MSG_CODE_FORMAT);
    expect((await verifierCodeInvitation('222222')).message).toBe(MSG_CODE_INCONNU);
    const r = await verifierCodeInvitation(' 111111 ');
    expect(r).toEqual({
      ok: true,
      message: 'Invitation 111111 vérifiée et validée pour Aminata K. (aminata). Ce collaborateur peut se connecter.',
    });
    expect((await lireInvitationsStockees())!.map((i) => i.statut)).toEqual(['consommee', 'consommee']);
    expect((await lireJournal())[0]).toMatchObject({
      utilisateur: 'aminata',
      action: 'INVITATION_VALIDEE',
      cible: '111111',
      details: '15min_ok',
    });
    expect((await verifierCodeInvitation('111111')).message).toBe(RAISON_CONSOMMEE);
  });

  // What the collaborator receives: never the desktop window's own address, which no phone opens.
  it('message envoyé : rien tant que le partage est arrêté, puis le lien sur l’adresse du réseau local', async () => {
    await inviterCollaborateur({ ...collaborateur, telephone_whatsapp: '+242 06 555 01 02' });
    const i = lireEtatEquipe().invitationAffichee!;
    expect(i.lien_local).not.toMatch(/^http/);
    expect(messageDeLInvitation(i, 'Cabinet')).toBeNull();
    modifierEtatEquipe({ wifi: { ...ETAT_WIFI_ARRETE, actif: true, url_base: 'http://192.168.1.20:47820/' } });
    const message = messageDeLInvitation(i, 'Cabinet')!;
    expect(message.split('\n')[10]).toBe(`http://192.168.1.20:47820/rejoindre-equipe?invite=${i.code}`);
    expect(message).not.toContain('korval://');
    expect(message).toContain(`Code d'invitation : *${i.code}*`);
    modifierEtatEquipe({ wifi: { ...ETAT_WIFI_ARRETE, actif: false, url_base: 'http://192.168.1.20:47820' } });
    expect(messageDeLInvitation(i, 'Cabinet')).toBeNull();
  });

  it('un code expiré est refusé et la liste reste la même', async () => {
    const instant = new Date('2026-03-09T07:00:00.000Z');
    const i = creerInvitation('c', 'aminata', 'Aminata K.', '', 'http://h', instant, '333333');
    modifierEtatEquipe({ invitations: [i] });
    definirHorloge(() => new Date(i.expire_le_ms + 1));
    expect((await verifierCodeInvitation('333333')).message).toBe(RAISON_EXPIREE);
    expect(lireEtatEquipe().invitations).toEqual([i]);
  });
});

describe('révoquer et réactiver', () => {
  it('inverse actif, journalise, et ignore le propriétaire', async () => {
    await ecrireCompte({ ...PROPRIETAIRE, id: 'c', identifiant: 'aminata', role: 'gestionnaire' });
    expect(await basculerActifCollaborateur('p')).toBeNull();
    expect((await basculerActifCollaborateur('c'))!.message).toBe('Accès de aminata révoqué immédiatement.');
    expect((await lireComptes()).find((c) => c.id === 'c')!.actif).toBe(false);
    expect((await basculerActifCollaborateur('c'))!.message).toBe('Compte aminata réactivé.');
    expect((await lireJournal()).map((e) => [e.action, e.cible, e.details])).toEqual([
      ['REVOCATION_COLLAB', 'aminata', 'gestionnaire'],
      ['REACTIVATION_COLLAB', 'aminata', 'gestionnaire'],
    ]);
  });
});
