import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../../model/types';
import type { Stockage } from '../../platform/stockage';
import { lireConflits, viderConflits } from '../../sync';
import { definirTransport, type Appel, type Corps } from './api';
import { libelleAppareil } from './appareil';
import { ClientSecondaire, CLE_JETON } from './client';
import { detecterModeSecondaire, type IndicesPage } from './detection';
import { CLE_FILE, CLE_FILE_ECARTEE, lireAncienneFile, type ChangementWifi } from './fileHorsLigne';
import { DUREE_INACTIVITE_WIFI_MS } from './minuteries';
import { issueMutation } from './reponses';
import { fileStockee as fileBrute, fileVierge } from '../../store/fileDeTest';

const fileStockee = () => fileBrute<ChangementWifi>();
import { definirHorloge, reinitialiserHorloge } from '../../platform/horloge';
import { hacherSecret } from '../../store';
import { connecter, INCONNU, validerCode, type CompteConnu, type SaisieConnexion } from './connexion';

function memoire(): Stockage & { donnees: Map<string, string> } {
  const donnees = new Map<string, string>();
  return {
    donnees,
    lire: (c) => donnees.get(c) ?? null,
    ecrire: (c, v) => void donnees.set(c, v),
    supprimer: (c) => void donnees.delete(c),
  };
}

const rep = (statut: number, corps: Corps): Appel => ({
  etat: 'reponse',
  statut,
  typeContenu: 'application/json',
  corps,
});
const INJOIGNABLE: Appel = { etat: 'injoignable', raison: 'injoignable' };

const fiche = (id: string, diagnostic: string, version = 1): Fiche => ({
  id,
  diagnostic,
  op_uuid: `op-${id}-${version}`,
  version_enregistrement: version,
});

const COMPTE = { id: 'c1', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur' };

/** A fake host: `repondre` decides each answer; every request is recorded. */
function hoteFactice(repondre: (chemin: string, corps: Corps) => Appel) {
  const requetes: { chemin: string; corps: Corps }[] = [];
  definirTransport(async (chemin, r) => {
    const corps = (r?.corps ?? {}) as Corps;
    requetes.push({ chemin, corps });
    return repondre(chemin, corps);
  });
  return requetes;
}

const snapshot = (tables: Record<string, Fiche[]>) =>
  rep(200, { ok: true, compte: COMPTE, structure: { nomOrganisme: 'Espoir' }, revision: 3, tables });

function clientConnecte(local = memoire()) {
  const session = memoire();
  const client = new ClientSecondaire({ session, local, repeter: () => () => {} });
  client.adopterConnexion({ token: 'jeton', compte: COMPTE, structure: {} });
  return { client, session, local };
}

beforeEach(fileVierge);
afterEach(() => {
  definirTransport(null);
  viderConflits();
  reinitialiserHorloge();
});

describe('libelleAppareil', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 16_6 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Navigateur collaborateur'],
    ['', 'Navigateur collaborateur'],
  ])('%s → %s', (agent, libelle) => {
    expect(libelleAppareil(agent)).toBe(libelle);
  });
});

describe('detecterModeSecondaire', () => {
  const indices = (p: Partial<IndicesPage>): IndicesPage => ({
    invite: '',
    cheminRejoindre: false,
    marqueur: false,
    natif: false,
    ...p,
  });
  const info = rep(200, { mode_principal: true, app_nom: 'KORVAL', structure_nom: 'Espoir', revision: 4 });
  const html: Appel = { etat: 'illisible', statut: 200, typeContenu: 'text/html' };

  it.each<[string, Partial<IndicesPage>, Appel | null, string]>([
    ['bureau sans invitation : jamais de requête', { natif: true, marqueur: true }, null, 'principal'],
    ['navigateur sans marqueur ni invitation : jamais de requête', {}, null, 'principal'],
    ['marqueur et hôte qui répond', { marqueur: true }, info, 'secondaire'],
    ['bureau ouvert sur le chemin de jonction', { natif: true, cheminRejoindre: true }, info, 'secondaire'],
    ['marqueur, statut 500', { marqueur: true }, rep(500, {}), 'principal'],
    ['invitation, statut 500', { invite: '123456' }, rep(500, {}), 'secondaire'],
    ['marqueur, page HTML', { marqueur: true }, html, 'principal'],
    ['invitation, page HTML', { invite: '123456' }, html, 'principal'],
    ['marqueur, JSON sans mode principal', { marqueur: true }, rep(200, { ok: true }), 'principal'],
    ['chemin de jonction, JSON sans mode principal', { cheminRejoindre: true }, rep(200, {}), 'secondaire'],
    ['marqueur, hôte injoignable', { marqueur: true }, INJOIGNABLE, 'principal'],
    ['invitation, hôte injoignable', { invite: '123456' }, INJOIGNABLE, 'secondaire'],
  ])('%s', async (_cas, p, reponse, attendu) => {
    let appels = 0;
    const mode = await detecterModeSecondaire(indices(p), async () => {
      appels++;
      return reponse!;
    });
    expect(mode.mode).toBe(attendu);
    expect(appels).toBe(reponse ? 1 : 0);
  });

  it("garde les informations de l'hôte et le paramètre d'invitation", async () => {
    const mode = await detecterModeSecondaire(indices({ marqueur: true, invite: '0123456789' }), async () => info);
    expect(mode).toEqual({
      mode: 'secondaire',
      invite: '0123456789',
      info: { app_nom: 'KORVAL', app_version: '', structure_nom: 'Espoir', revision: 4 },
    });
  });
});

describe('file hors ligne', () => {
  const c = (op: string, id = 'f1'): ChangementWifi => ({
    op_uuid: op,
    type: 'upsert',
    table: 'consultations_medicales',
    record: fiche(id, op),
    cree_le: '2026-03-09T08:00:00.000Z',
  });

  it.each([
    ['texte abîmé', '[{"op_uuid": ', 0, 1],
    ['autre chose qu’une liste', '{"op_uuid":"a"}', 0, 1],
    [
      'entrées d’une autre version à côté d’entrées valides',
      JSON.stringify([
        { type: 'upsert', table: 'consultations_medicales', record: { id: 'x' } },
        c('ok'),
        { op_uuid: 'z', type: 'delete', table: 'table_disparue', id: 'y' },
        { op_uuid: 'v', type: 'upsert', table: 'consultations_medicales', record: { id: 'w' }, base_version: '2' },
      ]),
      1,
      3,
    ],
  ])('%s : rien n’est perdu, le texte est mis à part', (_cas, texte, gardees, ecartees) => {
    const s = memoire();
    s.ecrire(CLE_FILE, texte);
    const lue = lireAncienneFile(s);
    expect([lue.file.length, lue.ecartees]).toEqual([gardees, ecartees]);
    expect(JSON.parse(s.lire(CLE_FILE_ECARTEE)!)).toEqual([texte]);
    // Read again: the same text is not set aside twice.
    expect(lireAncienneFile(s).file).toHaveLength(gardees);
    expect(JSON.parse(s.lire(CLE_FILE_ECARTEE)!)).toEqual([texte]);
  });
});

describe('issueMutation', () => {
  it.each<[string, Appel, string, string?]>([
    ['401 sans message', rep(401, {}), 'revoque', 'Session révoquée ou expirée.'],
    ['403 de l’hôte', rep(403, { erreur: 'Rôle Lecteur : accès strictement en lecture seule.' }), 'refuse'],
    ['409 sans fiche', rep(409, {}), 'conflit', 'Conflit de version.'],
    ['accepté', rep(200, { ok: true, record: { id: 'f1' } }), 'accepte'],
    ['refus 400', rep(400, { ok: false }), 'refuse', "Action refusée par l'appareil maître."],
    ['200 sans ok', rep(200, {}), 'refuse', "Action refusée par l'appareil maître."],
    [
      '503 : l’hôte ne peut pas écrire pour le moment',
      rep(503, { ok: false, erreur: 'Disque plein.' }),
      'indisponible',
    ],
    ['injoignable', INJOIGNABLE, 'horsLigne'],
    [
      'illisible en 200 : peut-être appliqué, gardé pour un renvoi',
      { etat: 'illisible', statut: 200, typeContenu: '' },
      'horsLigne',
    ],
    [
      'illisible en 401',
      { etat: 'illisible', statut: 401, typeContenu: '' },
      'revoque',
      'Session révoquée ou expirée.',
    ],
  ])('%s', (_cas, a, sorte, texte) => {
    const issue = issueMutation(a);
    expect(issue.sorte).toBe(sorte);
    if (texte) expect((issue as { message: string }).message).toBe(texte);
  });
});

describe('ClientSecondaire', () => {
  beforeEach(() => {
    hoteFactice(() => snapshot({}));
  });

  it("adopte un instantané entier, la file par-dessus, et n'applique jamais une réponse incomplète", async () => {
    const local = memoire();
    local.ecrire(
      CLE_FILE,
      JSON.stringify([
        { op_uuid: 'q1', type: 'delete', table: 'consultations_medicales', id: 'f2', cree_le: '' },
        { op_uuid: 'q2', type: 'upsert', table: 'consultations_medicales', record: fiche('f9', 'Otite'), cree_le: '' },
      ]),
    );
    let reponse = snapshot({ consultations_medicales: [fiche('f1', 'Paludisme'), fiche('f2', 'Grippe')] });
    hoteFactice(() => reponse);
    const { client } = clientConnecte(local);
    await client.rafraichirSnapshot();
    const ids = () => client.etat.tables!.consultations_medicales!.map((f) => f.id);
    // A queued deletion hides a record the snapshot still has; a queued creation goes first.
    expect(ids()).toEqual(['f9', 'f1']);
    expect((await client.depot.compter()).compteurs.module2).toBe(2);
    const avant = client.etat.tables;

    for (const mauvaise of [
      rep(200, { ok: true, compte: COMPTE, tables: { consultations_medicales: [fiche('f1', 'X'), 'pas une fiche'] } }),
      rep(200, { ok: true, compte: COMPTE, tables: { consultations_medicales: { f1: fiche('f1', 'X') } } }),
      rep(200, { ok: true, compte: 'pas un compte', tables: {} }),
      rep(200, { erreur: 'sans ok' }),
      { etat: 'illisible', statut: 200, typeContenu: 'application/json' } as Appel,
      INJOIGNABLE,
    ]) {
      reponse = mauvaise;
      await client.rafraichirSnapshot();
      expect(client.etat.tables).toBe(avant);
      expect(client.etat.enLigne).toBe(false);
      expect(client.etat.compte?.identifiant).toBe('accueil.o');
    }
    reponse = snapshot({ consultations_medicales: [fiche('f1', 'Paludisme'), fiche('f2', 'Grippe')] });
    await client.rafraichirSnapshot();
    expect(client.etat.enLigne).toBe(true);
    expect(client.etat.alerte).toBeNull();
    // Nothing changed on the host: the same arrays, nothing to redraw.
    expect(client.etat.tables!.consultations_medicales).toBe(avant!.consultations_medicales);
  });

  it('rejeu : la file part dans l’ordre et s’arrête au premier envoi sans réponse ; les suivants restent', async () => {
    const { client } = clientConnecte();
    let enLigne = false;
    const envoyes: string[] = [];
    hoteFactice((chemin, corps) => {
      if (chemin === '/api/wifi/snapshot') return enLigne ? snapshot({}) : INJOIGNABLE;
      if (!enLigne) return INJOIGNABLE;
      envoyes.push(String(corps.op_uuid));
      // Back for the first change only.
      if (envoyes.length === 1) return rep(200, { ok: true, record: (corps as { record: Fiche }).record });
      enLigne = false;
      return INJOIGNABLE;
    });
    for (const d of ['Angine', 'Otite', 'Grippe']) {
      const r = await client.depot.enregistrer('consultations_medicales', { diagnostic: d }, 'x', false);
      expect(r).toMatchObject({ ok: true, horsLigne: true });
    }
    const ops = (await fileStockee()).map((c) => c.op_uuid);
    expect(client.etat.enAttente).toBe(3);
    enLigne = true;
    await client.rejouerFileHorsLigne();
    // The second one was tried and found no host; the third was never tried.
    expect(envoyes).toEqual(ops.slice(0, 2));
    expect((await fileStockee()).map((c) => c.op_uuid)).toEqual(ops.slice(1));
    expect(client.etat.enAttente).toBe(2);
    expect(client.etat.enLigne).toBe(false);
  });

  it('un 401 pendant le rejeu déconnecte avec le message de l’hôte et laisse la file intacte', async () => {
    const { client, session } = clientConnecte();
    hoteFactice(() => INJOIGNABLE);
    await client.depot.supprimer('consultations_medicales', ['f1', 'f2'], 'x');
    const file = await fileStockee();
    expect(file).toHaveLength(2);
    hoteFactice(() => rep(401, { erreur: 'Session révoquée par le Propriétaire.' }));
    await client.rejouerFileHorsLigne();
    expect(client.etat).toMatchObject({ jeton: null, compte: null, tables: null });
    expect(client.etat.message).toBe('Session révoquée par le Propriétaire.');
    expect(session.lire(CLE_JETON)).toBeNull();
    expect(await fileStockee()).toEqual(file);
  });

  it('un 409 sur une modification ouvre un conflit ; garder sa version renvoie en forçant et nettoie la file', async () => {
    const { client, local } = clientConnecte();
    const distant = fiche('f1', 'Grippe', 4);
    const requetes = hoteFactice((chemin, corps) =>
      chemin === '/api/wifi/mutate' && corps.force !== true
        ? rep(409, {
            conflict: true,
            current: distant,
            erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.',
          })
        : chemin === '/api/wifi/snapshot'
          ? snapshot({ consultations_medicales: [distant] })
          : rep(200, { ok: true }),
    );
    // An older queued change of the same record goes when the conflict is settled.
    local.ecrire(
      CLE_FILE,
      JSON.stringify([
        {
          op_uuid: 'vieux',
          type: 'upsert',
          table: 'consultations_medicales',
          record: fiche('f1', 'Angine'),
          cree_le: '',
        },
      ]),
    );
    const r = await client.depot.enregistrer(
      'consultations_medicales',
      { id: 'f1', diagnostic: 'Paludisme' },
      'x',
      false,
      2,
    );
    expect(r).toMatchObject({ ok: false, conflit: true });
    const [conflit] = lireConflits();
    expect(conflit).toMatchObject({ id: 'f1', table: 'consultations_medicales', source: 'wifi', distant });
    expect(conflit!.local).toMatchObject({ diagnostic: 'Paludisme', version_enregistrement: 3 });

    await client.resoudreConflitWifi(conflit!, 'local');
    const force = requetes.find((q) => q.corps.force === true)!.corps;
    expect(force).toMatchObject({ type: 'upsert', base_version: 4, record: { diagnostic: 'Paludisme' } });
    expect(force.op_uuid).not.toBe(conflit!.local.op_uuid);
    expect(await fileStockee()).toEqual([]);
    expect(requetes.at(-1)!.chemin).toBe('/api/wifi/snapshot');
  });

  it('la version gardée qui ne trouve pas l’hôte attend dans la file, sur la version de l’hôte', async () => {
    const { client } = clientConnecte();
    hoteFactice(() => INJOIGNABLE);
    const conflit = {
      id: 'f1',
      table: 'consultations_medicales',
      local: fiche('f1', 'Paludisme', 3),
      distant: fiche('f1', 'Grippe', 4),
      source: 'wifi' as const,
    };
    await client.resoudreConflitWifi(conflit, 'local');
    expect(await fileStockee()).toMatchObject([
      { type: 'upsert', base_version: 4, record: { diagnostic: 'Paludisme' } },
    ]);
  });

  it.each([
    [
      'inactivité',
      (c: ClientSecondaire) => c.verifierInactivite(),
      "Session Wi-Fi expirée après 5 minutes d'inactivité.",
    ],
    [
      'arrière-plan',
      (c: ClientSecondaire) => {
        c.changerVisibilite(true);
        avancer(DUREE_INACTIVITE_WIFI_MS);
        c.changerVisibilite(false);
      },
      "Session Wi-Fi fermée après 5 minutes d'inactivité.",
    ],
  ])('5 minutes (%s) : déconnexion complète avec fermeture chez l’hôte', async (_cas, agir, texte) => {
    let t = Date.parse('2026-03-09T08:00:00Z');
    definirHorloge(() => new Date(t));
    avancer = (ms) => (t += ms);
    const requetes = hoteFactice(() => rep(200, { ok: true }));
    const { client } = clientConnecte();
    avancer(DUREE_INACTIVITE_WIFI_MS - 1);
    client.verifierInactivite();
    client.changerVisibilite(true);
    avancer(1000);
    client.changerVisibilite(false);
    expect(client.etat.jeton).toBe('jeton');
    client.noterActivite();
    avancer(DUREE_INACTIVITE_WIFI_MS);
    agir(client);
    expect(client.etat.jeton).toBeNull();
    expect(client.etat.message).toBe(texte);
    expect(requetes.map((q) => q.chemin)).toContain('/api/wifi/logout');
  });
});

let avancer: (ms: number) => void = () => {};

describe('connexion collaborateur', () => {
  const saisie = (p: Partial<SaisieConnexion> = {}): SaisieConnexion => ({
    identifiant: ' Accueil.O ',
    motDePasse: 'initial-1',
    pin: '123456',
    nouveauMotDePasse: 'perso-2026',
    confirmationMotDePasse: 'perso-2026',
    nouveauPin: '654321',
    confirmationPin: '654321',
    ...p,
  });
  const premier: CompteConnu = { ...INCONNU, sel: '00'.repeat(16), premierAcces: true };

  it.each<[string, Partial<SaisieConnexion>, CompteConnu, string]>([
    ['identifiant vide', { identifiant: '  ' }, INCONNU, 'Saisissez votre identifiant collaborateur.'],
    ['PIN de 5 chiffres', { pin: '12345' }, INCONNU, 'Saisissez votre code PIN à 6 chiffres.'],
    ['mot de passe vide', { motDePasse: '' }, premier, 'Saisissez votre mot de passe.'],
    [
      'nouveau mot de passe court',
      { nouveauMotDePasse: 'abc', confirmationMotDePasse: 'abc' },
      premier,
      'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
    ],
    [
      'confirmation du mot de passe différente',
      { confirmationMotDePasse: 'perso-2027' },
      premier,
      'La confirmation du nouveau mot de passe ne correspond pas.',
    ],
    [
      'même mot de passe',
      { nouveauMotDePasse: 'initial-1', confirmationMotDePasse: 'initial-1' },
      premier,
      'Choisissez un mot de passe différent du mot de passe initial.',
    ],
    [
      'nouveau PIN incomplet',
      { nouveauPin: '6543', confirmationPin: '6543' },
      premier,
      'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
    ],
    [
      'confirmation du PIN différente',
      { confirmationPin: '654320' },
      premier,
      'La confirmation du nouveau PIN ne correspond pas.',
    ],
    [
      'même PIN',
      { nouveauPin: '123456', confirmationPin: '123456' },
      premier,
      'Choisissez un PIN personnel différent du PIN initial.',
    ],
  ])('%s : refusé sans rien envoyer', async (_cas, p, connu, texte) => {
    const requetes = hoteFactice(() => INJOIGNABLE);
    const r = await connecter(saisie(p), connu, 'Navigateur collaborateur');
    expect(r.erreur).toBe(texte);
    expect(requetes).toEqual([]);
  });

  it('code à 5 chiffres refusé sans requête', async () => {
    const requetes = hoteFactice(() => INJOIGNABLE);
    expect((await validerCode('12345', 'x')).erreur).toBe(
      "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
    );
    expect(requetes).toEqual([]);
  });

  it('connexion directe au premier accès : le premier envoi lit le sel, le second connecte avec les nouvelles empreintes', async () => {
    const sel = 'ab'.repeat(16);
    const requetes = hoteFactice((chemin) =>
      chemin.startsWith('/api/wifi/salt')
        ? rep(200, { ok: true, sel_hex: sel, a_mot_de_passe: false, premier_acces: true })
        : rep(200, { ok: true, token: 't', compte: COMPTE, structure: {} }),
    );
    const jetons: string[] = [];
    const sansNouveaux = saisie({
      nouveauMotDePasse: '',
      confirmationMotDePasse: '',
      nouveauPin: '',
      confirmationPin: '',
    });
    const premiere = await connecter(sansNouveaux, INCONNU, 'x');
    expect(premiere.erreur).toMatch(/^Premier accès détecté/);
    expect(requetes.map((q) => q.chemin)).toEqual(['/api/wifi/salt?identifiant=accueil.o']);
    const seconde = await connecter(saisie(), premiere.connu, 'x', { jeton: (t) => jetons.push(t) });
    expect(seconde.erreur).toBeUndefined();
    expect(jetons).toEqual(['t']);
    const corps = requetes.at(-1)!.corps;
    expect(corps).toMatchObject({ identifiant: 'accueil.o', mot_de_passe_hash_hex: '', code_invite: '' });
    expect(corps.pin_hash_hex).toBe(await hacherSecret('123456', sel));
    expect(corps.nouveau_pin_hash_hex).toBe(await hacherSecret('654321', String(corps.nouveau_sel_hex)));
    expect(String(corps.nouveau_sel_hex)).toMatch(/^[0-9a-f]{32}$/);
    expect(corps.nouveau_mdp_hash_hex).toMatch(/^[0-9a-f]{64}$/);
  });
});
