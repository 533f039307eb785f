import { afterEach, describe, expect, it } from 'vitest';
import {
  ajouterInvitation,
  creerInvitation,
  DUREE_INVITATION_MS,
  genererCodeInvitation,
  heureLocale,
  lienInvitation,
  messageInvitation,
  RAISON_ANNULEE,
  RAISON_CODE,
  RAISON_CONSOMMEE,
  RAISON_EXPIREE,
  validerInvitation,
  type Invitation,
} from './invitations';

const INSTANT = new Date('2026-03-09T07:05:01.042Z');
const invitation = (extra: Partial<Invitation> = {}): Invitation => ({
  ...creerInvitation(
    'id-1',
    'jean.dupont',
    'Jean Dupont',
    '+242 06 123',
    'http://192.168.1.5:47820/',
    INSTANT,
    '004217',
  ),
  ...extra,
});

describe('code et fiche d’invitation', () => {
  const getRandomValues = globalThis.crypto.getRandomValues.bind(globalThis.crypto);
  afterEach(() => {
    globalThis.crypto.getRandomValues = getRandomValues;
  });

  it.each([
    [7, '000007'],
    [4294967295, '967295'],
    [1000000, '000000'],
  ])('un tirage de %i donne %s', (valeur, code) => {
    globalThis.crypto.getRandomValues = (<T extends ArrayBufferView>(t: T) => {
      new DataView(t.buffer, t.byteOffset, 4).setUint32(0, valeur);
      return t;
    }) as Crypto['getRandomValues'];
    expect(genererCodeInvitation()).toBe(code);
  });

  it('champs, lien sans barre finale et expiration à 15 minutes', () => {
    const i = invitation();
    expect(Object.keys(i)).toEqual([
      'code',
      'collaborateur_id',
      'identifiant',
      'nom_complet',
      'telephone_whatsapp',
      'lien_local',
      'cree_le',
      'expire_le',
      'expire_le_ms',
      'statut',
    ]);
    expect(i.lien_local).toBe('http://192.168.1.5:47820/rejoindre-equipe?invite=004217');
    expect(lienInvitation('http://h:1///', '1')).toBe('http://h:1/rejoindre-equipe?invite=1');
    expect(i.expire_le).toBe('2026-03-09T07:20:01.042Z');
    expect(i.expire_le_ms).toBe(INSTANT.getTime() + DUREE_INVITATION_MS);
    expect(i.statut).toBe('active');
  });

  it('la liste garde les 30 plus récentes, la plus récente en tête', () => {
    let liste: Invitation[] = [];
    for (let n = 1; n <= 31; n++) liste = ajouterInvitation(liste, invitation({ code: String(n).padStart(6, '0') }));
    expect(liste).toHaveLength(30);
    expect(liste[0]!.code).toBe('000031');
    expect(liste.at(-1)!.code).toBe('000002');
  });
});

describe('validerInvitation', () => {
  const expire = Date.parse(invitation().expire_le);
  it.each([
    ['active, bon code, à la milliseconde d’expiration', {}, ' 004217 ', expire, null],
    ['une milliseconde plus tard', {}, '004217', expire + 1, RAISON_EXPIREE],
    ['annulée', { statut: 'annulee' }, '004217', expire, RAISON_ANNULEE],
    ['consommée et expirée', { statut: 'consommee' }, '004217', expire + 60000, RAISON_CONSOMMEE],
    ['réservée reste valable', { statut: 'reservee' }, '004217', expire, null],
    ['expirée par l’hôte mais encore dans le temps', { statut: 'expiree' }, '004217', expire - 1, null],
    ['mauvais code', {}, '004218', expire, RAISON_CODE],
  ])('%s', (_nom, extra, code, instant, raison) => {
    const r = validerInvitation(invitation(extra), code, new Date(instant));
    expect(r).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });
});

describe('messageInvitation', () => {
  it('les 18 lignes, avec le nom Wi-Fi', () => {
    const i = invitation();
    const lignes = messageInvitation('KORVAL Santelia Pro', i, 'Wi-Fi Équipe', 'Dr Awa Diallo').split('\n');
    expect(lignes).toHaveLength(18);
    expect(lignes[0]).toBe("*KORVAL | Invitation à rejoindre l'équipe*");
    expect(lignes[2]).toBe('Bonjour *Jean Dupont*,');
    expect(lignes[4]).toBe('Votre accès collaborateur à *KORVAL Santelia Pro* est prêt.');
    expect(lignes[7]).toBe(
      "Connectez votre appareil à Wi-Fi Équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
    expect(lignes[10]).toBe(i.lien_local);
    expect(lignes[11]).toBe("Code d'invitation : *004217*");
    expect(lignes[12]).toBe(`Valable jusqu'à *${heureLocale(i.expire_le)}*, soit 15 minutes après sa génération.`);
    expect(heureLocale(i.expire_le)).toMatch(/^\d\d:\d\d$/);
    expect(lignes[15]).toContain('votre identifiant *jean.dupont*,');
    expect(lignes[17]).toBe('Si votre invitation a expiré, demandez-en une nouvelle à Dr Awa Diallo.');
    expect([1, 3, 5, 8, 13, 16].map((n) => lignes[n])).toEqual(['', '', '', '', '', '']);
  });

  it.each(['', '   '])('sans nom Wi-Fi (%j) : « au réseau Wi-Fi de l’équipe »', (nom) => {
    const ligne = messageInvitation('K', invitation(), nom, 'P').split('\n')[7];
    expect(ligne).toBe(
      "Connectez votre appareil au réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
  });
});
