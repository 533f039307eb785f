// The principal's pull-and-publish cycle against the real LAN host tool: changes made by a
// device through the host's API reach the principal's store in the collaborator's name;
// accounts and invitations changed on the host come back; and what the principal changed
// while the host held unpulled account or invitation changes is not lost.
import 'fake-indexeddb/auto';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { baseVierge } from '../../../client/store/baseDeTest';
import {
  ecrireCompte,
  enregistrerFiche,
  lireComptes,
  lireFiche,
  lireJournal,
  lireTombstones,
  type Compte,
} from '../../../client/store';
import { basculerActifCollaborateur, inviterCollaborateur } from '../../../client/team/collaborateurs';
import { lireEtatEquipe, modifierEtatEquipe, reinitialiserEtatEquipe } from '../../../client/team/etatEquipe';
import { creerInvitation, lireInvitationsStockees, persisterInvitations } from '../../../client/team/invitations';
import { coordinateurWifi, creerCoordinateurWifi } from '../../../client/team/serveurWifi';
import { oublierSnapshot } from '../../../client/team/snapshot';
import { lancerHoteDev, type HoteDev } from './hoteDev';

const TABLE = 'patients_dossiers';

// Accounts with plain hash texts: the host only compares the hexadecimal texts it receives.
const compte = (identifiant: string, role: string, extra: Partial<Compte> = {}): Compte => ({
  id: `id-${identifiant}`,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant.toUpperCase(),
  role,
  sel_hex: 'a0',
  pin_hash_hex: `pin-${identifiant}`,
  mot_de_passe_hash_hex: `mdp-${identifiant}`,
  actif: true,
  premier_acces: false,
  telephone_whatsapp: '',
  cree_le: '2026-01-01T00:00:00.000Z',
  ...extra,
});
const PROPRIETAIRE = compte('dr.awa', 'proprietaire');
const GESTIONNAIRE = compte('gest', 'gestionnaire');
const NOUVEAU = compte('nouveau', 'operateur', { premier_acces: true });
const SECOND = compte('second', 'operateur');

let hote: HoteDev;

async function connecter(c: Compte, extra: Record<string, unknown> = {}): Promise<string> {
  const r = await hote.requete('/api/wifi/login', {
    identifiant: c.identifiant,
    pin_hash_hex: c.pin_hash_hex,
    mot_de_passe_hash_hex: c.mot_de_passe_hash_hex,
    device_label: `Téléphone de ${c.identifiant}`,
    ...extra,
  });
  expect(r.corps).toMatchObject({ ok: true });
  return String(r.corps.token);
}

const PREMIER_ACCES = { nouveau_sel_hex: 'b1', nouveau_pin_hash_hex: 'pin-perso', nouveau_mdp_hash_hex: 'mdp-perso' };

beforeAll(async () => {
  hote = await lancerHoteDev();
  hote.brancher();
});
afterAll(async () => {
  coordinateurWifi().arreter();
  await hote?.fermer();
});

beforeEach(async () => {
  // Cycles run by hand below, not by a timer.
  creerCoordinateurWifi({ repeter: () => () => {} });
  if (lireEtatEquipe().wifi.actif) await coordinateurWifi().basculer();
  await baseVierge();
  reinitialiserEtatEquipe();
  oublierSnapshot();
  for (const c of [PROPRIETAIRE, GESTIONNAIRE, NOUVEAU, SECOND]) await ecrireCompte(c);
  modifierEtatEquipe({ compteConnecte: PROPRIETAIRE });
  const r = await coordinateurWifi().basculer();
  expect(r.ok).toBe(true);
});

describe('modifications des appareils', () => {
  it('ajout, rejeu et suppression arrivent au principal au nom du collaborateur', async () => {
    await enregistrerFiche(TABLE, { id: 'formation-1', nom: 'Exercice' }, 'dr.awa', true);
    const jeton = await connecter(GESTIONNAIRE);
    let tires = 0;
    coordinateurWifi().surChangementsTires(() => tires++);

    const ajout = await hote.requete(
      '/api/wifi/mutate',
      {
        type: 'upsert',
        table: TABLE,
        op_uuid: 'op-1',
        record: { id: 'p-1', nom_complet: 'Mabiala', est_exemple: false },
      },
      jeton,
    );
    expect(ajout.statut).toBe(200);
    // The same pull result delivered twice: the change applies once.
    let dernierTirage: unknown;
    hote.surcharger('tirer_mutations_wifi', async (reel) => (dernierTirage = await reel()));
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    hote.surcharger('tirer_mutations_wifi', async () => dernierTirage);
    expect(await coordinateurWifi().cycleTirage()).toBe(true);

    const fiche = await lireFiche(TABLE, 'p-1');
    expect(fiche).toMatchObject({
      nom_complet: 'Mabiala',
      op_uuid: 'op-1',
      version_enregistrement: 1,
      est_formation: false,
    });
    const creations = (await lireJournal()).filter((e) => e.cible === `${TABLE}:p-1`);
    expect(creations.map((e) => [e.utilisateur, e.action, e.details])).toEqual([['gest', 'CREATION', 'version=1']]);
    expect(tires).toBe(1); // the delivered-again change is known by the host's number and skipped

    // Nothing changed since: the publication leaves the tables out and the host keeps its own.
    let publie: Record<string, unknown> = {};
    hote.surcharger('maj_snapshot_wifi', async (reel, args) => {
      publie = JSON.parse(String(args.snapshotJson)) as Record<string, unknown>;
      return reel();
    });
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect(Object.keys(publie)).toEqual([
      'app_nom',
      'app_version',
      'identifiant_paquet',
      'structure',
      'comptes',
      'invitations',
      'tombstones',
    ]);

    // Training records never reach a device; the device sees what the principal published.
    const vue = await hote.requete('/api/wifi/snapshot', undefined, jeton);
    const ids = (vue.corps.tables as Record<string, { id: string }[]>)[TABLE]!.map((f) => f.id);
    expect(ids).toEqual(['p-1']);

    expect(
      (await hote.requete('/api/wifi/mutate', { type: 'delete', table: TABLE, op_uuid: 'op-2', id: 'p-1' }, jeton))
        .statut,
    ).toBe(200);
    await coordinateurWifi().cycleTirage();
    expect(await lireFiche(TABLE, 'p-1')).toBeUndefined();
    expect(await lireTombstones()).toMatchObject([{ table: TABLE, id: 'p-1', deleted_by: 'gest' }]);
    expect((await lireJournal()).at(-1)).toMatchObject({
      utilisateur: 'gest',
      action: 'SUPPRESSION_GROUPEE',
      cible: TABLE,
      details: 'nb=1',
    });
  });

  it('éléments incomplets ou inconnus sautés, le reste appliqué ; sans utilisateur : collab_wifi', async () => {
    hote.surcharger('tirer_mutations_wifi', async (reel) => {
      const vrai = JSON.parse(String(await reel())) as Record<string, unknown>;
      vrai.mutations = [
        { type: 'upsert', table: TABLE, utilisateur: 'gest' },
        { type: 'delete', table: TABLE, utilisateur: 'gest' },
        { type: 'upsert', table: 'table_inconnue', record: { id: 'z' } },
        { type: 'UPSERT', table: TABLE, record: { id: 'y' } },
        null,
        { type: 'upsert', table: TABLE, op_uuid: 'op-9', record: { id: 'p-9', op_uuid: 'op-9', nom_complet: 'Ngoma' } },
      ];
      return JSON.stringify(vrai);
    });
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
    expect(await lireFiche(TABLE, 'p-9')).toMatchObject({ nom_complet: 'Ngoma' });
    expect(await lireFiche(TABLE, 'y')).toBeUndefined();
    const entrees = (await lireJournal()).filter((e) => e.action === 'CREATION' || e.action === 'SUPPRESSION_GROUPEE');
    expect(entrees.map((e) => [e.utilisateur, e.cible])).toEqual([['collab_wifi', `${TABLE}:p-9`]]);
  });

  it('un tirage illisible termine le cycle sans message ; le suivant repart', async () => {
    hote.surcharger('tirer_mutations_wifi', async () => 'pas du JSON');
    expect(await coordinateurWifi().cycleTirage()).toBe(false);
    expect(await coordinateurWifi().cycleTirage()).toBe(true);
  });
});

describe('comptes et invitations qui reviennent de l’hôte', () => {
  it('premier accès personnalisé sur l’appareil : les nouveaux secrets arrivent et restent publiés', async () => {
    await connecter(NOUVEAU, PREMIER_ACCES);
    await coordinateurWifi().cycleTirage();
    const ligne = (await lireComptes()).find((c) => c.id === NOUVEAU.id)!;
    expect(ligne).toMatchObject({
      sel_hex: 'b1',
      pin_hash_hex: 'pin-perso',
      mot_de_passe_hash_hex: 'mdp-perso',
      premier_acces: false,
    });
    await coordinateurWifi().cycleTirage(); // published again: the host keeps the personal credentials
    await connecter({ ...NOUVEAU, pin_hash_hex: 'pin-perso', mot_de_passe_hash_hex: 'mdp-perso' });
  });

  it('rejoindre, se connecter, expirer : les statuts reviennent', async () => {
    const maintenant = new Date();
    const a = creerInvitation(NOUVEAU.id, 'nouveau', 'NOUVEAU', '', hote.url, maintenant, '100001');
    const b = creerInvitation(SECOND.id, 'second', 'SECOND', '', hote.url, maintenant, '100002');
    modifierEtatEquipe({ invitations: [b, a] });
    await persisterInvitations(() => lireEtatEquipe().invitations);
    await coordinateurWifi().cycleTirage();

    expect((await hote.requete('/api/wifi/rejoindre', { code: ' 100001 ' })).statut).toBe(200);
    await coordinateurWifi().cycleTirage();
    expect(lireEtatEquipe().invitations.map((i) => i.statut)).toEqual(['active', 'reservee']);

    await connecter(NOUVEAU, { ...PREMIER_ACCES, code_invite: '100001' });
    await coordinateurWifi().cycleTirage();
    expect((await lireInvitationsStockees())!.map((i) => i.statut)).toEqual(['active', 'consommee']);
    expect((await hote.requete('/api/wifi/rejoindre', { code: '100001' })).corps.erreur).toBe(
      'Cette invitation a déjà été utilisée.',
    );

    await hote.invoquer('decaler_horloge', { ms: 16 * 60 * 1000 });
    try {
      expect((await hote.requete('/api/wifi/rejoindre', { code: '100002' })).statut).toBe(400);
    } finally {
      await hote.invoquer('decaler_horloge', { ms: -16 * 60 * 1000 });
    }
    await coordinateurWifi().cycleTirage();
    expect(lireEtatEquipe().invitations.map((i) => i.statut)).toEqual(['expiree', 'consommee']);
  });
});

describe('écritures du principal pendant que l’hôte garde des changements non tirés', () => {
  it('une invitation créée juste après une arrivée sur l’hôte n’est pas perdue', async () => {
    const a = creerInvitation(NOUVEAU.id, 'nouveau', 'NOUVEAU', '', hote.url, new Date(), '200001');
    modifierEtatEquipe({ invitations: [a] });
    await persisterInvitations(() => lireEtatEquipe().invitations);
    await coordinateurWifi().cycleTirage();
    expect((await hote.requete('/api/wifi/rejoindre', { code: '200001' })).statut).toBe(200);

    // The host now holds an unpulled invitation change and ignores the next publication.
    await inviterCollaborateur(SECOND);
    const nouvelle = lireEtatEquipe().invitationAffichee!;
    expect(lireEtatEquipe().invitations.map((i) => [i.code, i.statut])).toEqual([
      [nouvelle.code, 'active'],
      ['200001', 'reservee'],
    ]);
    expect((await lireInvitationsStockees())!.map((i) => i.code)).toEqual([nouvelle.code, '200001']);
    const rejoindre = await hote.requete('/api/wifi/rejoindre', { code: nouvelle.code });
    expect(rejoindre.corps).toMatchObject({ ok: true, identifiant: 'second' });
  });

  it('un collaborateur révoqué juste après un premier accès sur l’hôte reste révoqué', async () => {
    const jeton = await connecter(SECOND);
    await connecter(NOUVEAU, PREMIER_ACCES); // host: unpulled account change

    expect((await basculerActifCollaborateur(SECOND.id))!.ok).toBe(true);
    for (let i = 0; i < 2; i++) await coordinateurWifi().cycleTirage();

    const lignes = await lireComptes();
    expect(lignes.find((c) => c.id === SECOND.id)!.actif).toBe(false);
    expect(lignes.find((c) => c.id === NOUVEAU.id)).toMatchObject({ sel_hex: 'b1', premier_acces: false });
    expect((await hote.requete('/api/wifi/snapshot', undefined, jeton)).statut).toBe(401);
    const reconnexion = await hote.requete('/api/wifi/login', {
      identifiant: 'second',
      pin_hash_hex: SECOND.pin_hash_hex,
      mot_de_passe_hash_hex: SECOND.mot_de_passe_hash_hex,
    });
    expect(reconnexion).toMatchObject({
      statut: 403,
      corps: { erreur: 'Ce compte collaborateur a été révoqué par le Propriétaire.' },
    });

    // And back: once reactivated the account may sign in again.
    expect((await basculerActifCollaborateur(SECOND.id))!.message).toBe('Compte second réactivé.');
    await coordinateurWifi().cycleTirage();
    await connecter(SECOND);
  });
});

describe('démarrage et arrêt', () => {
  it('arrêter puis démarrer : état, journal, lien de l’invitation affichée', async () => {
    const arret = await coordinateurWifi().basculer();
    expect(arret.message).toBe('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
    expect(lireEtatEquipe().wifi).toMatchObject({ actif: false, url_base: '', sessions: [] });
    const affichee = creerInvitation(SECOND.id, 'second', 'SECOND', '', 'http://localhost:5173/', new Date(), '300003');
    modifierEtatEquipe({ invitationAffichee: affichee, invitations: [affichee] });

    let port: unknown;
    hote.surcharger('demarrer_serveur_wifi', async (reel) => {
      const r = await reel();
      port = JSON.parse(String(r)).port;
      return r;
    });
    const demarrage = await coordinateurWifi().basculer();
    const { url_base } = lireEtatEquipe().wifi;
    expect(demarrage.message).toBe(
      `Partage Wi-Fi local actif sur ${url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    );
    expect(port).toBeGreaterThanOrEqual(47820);
    expect(lireEtatEquipe().invitationAffichee!.lien_local).toBe(`${url_base}/rejoindre-equipe?invite=300003`);
    expect(lireEtatEquipe().invitations[0]!.lien_local).toBe('http://localhost:5173/rejoindre-equipe?invite=300003');
    expect((await lireJournal()).slice(-2).map((e) => [e.action, e.cible, e.details])).toEqual([
      ['ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete'],
      ['DEMARRAGE_WIFI_LOCAL', url_base, 'actif'],
    ]);
  });

  it('un démarrage refusé par l’hôte donne son message et ne change pas l’état', async () => {
    await coordinateurWifi().basculer();
    const avant = lireEtatEquipe().wifi;
    hote.surcharger('demarrer_serveur_wifi', async () => {
      throw new Error('Aucun port libre entre 47820 et 47829.');
    });
    expect(await coordinateurWifi().basculer()).toEqual({
      ok: false,
      message: 'Impossible de basculer le serveur Wi-Fi local : Aucun port libre entre 47820 et 47829.',
    });
    expect(lireEtatEquipe().wifi).toBe(avant);
  });
});
