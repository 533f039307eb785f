import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Fiche } from '../../model/types';
import type { Stockage } from '../../platform/stockage';
import { mettreEnFile } from '../../store';
import { fileStockee as fileBrute, fileVierge } from '../../store/fileDeTest';
import { definirTransport, type Appel, type Corps } from './api';
import { ClientSecondaire, MSG_STOCKAGE_REFUSE } from './client';
import { MSG_HORS_LIGNE } from './depot';
import { CLE_FILE, CLE_FILE_ECARTEE, type ChangementWifi } from './fileHorsLigne';

const fileStockee = () => fileBrute<ChangementWifi>();
const T = 'consultations_medicales';
const COMPTE = { id: 'c1', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur' };
const INJOIGNABLE: Appel = { etat: 'injoignable', raison: 'injoignable' };
const rep = (statut: number, corps: Corps): Appel => ({
  etat: 'reponse',
  statut,
  typeContenu: 'application/json',
  corps,
});
const snapshot = rep(200, { ok: true, compte: COMPTE, structure: {}, tables: {} });

function memoire(donnees = new Map<string, string>()): Stockage & { donnees: Map<string, string> } {
  return {
    donnees,
    lire: (c) => donnees.get(c) ?? null,
    ecrire: (c, v) => void donnees.set(c, v),
    supprimer: (c) => void donnees.delete(c),
  };
}

/** The host: answers `mutation` to every change while `panne` is off, nothing at all when on. */
function hote(mutation: () => Appel) {
  const h = { panne: true, envois: [] as string[] };
  definirTransport(async (chemin, r) => {
    await new Promise((ok) => setTimeout(ok, 0)); // a real exchange lets other work run
    if (h.panne) return INJOIGNABLE;
    if (chemin !== '/api/wifi/mutate') return snapshot;
    h.envois.push(String((r?.corps as Corps).op_uuid));
    return mutation();
  });
  return h;
}

function telephone(local: Stockage = memoire()) {
  const client = new ClientSecondaire({ session: memoire(), local, repeter: () => () => {} });
  client.adopterConnexion({ token: 'jeton', compte: COMPTE, structure: {} });
  return client;
}

const enregistrer = (c: ClientSecondaire, diagnostic: string) =>
  c.depot.enregistrer(T, { diagnostic }, 'x', false) as Promise<{ ok: boolean; message?: string; fiche?: Fiche }>;

beforeEach(fileVierge);
afterEach(() => {
  definirTransport(null);
  vi.restoreAllMocks();
});

describe('file hors ligne : rien de ce qui est dit gardé ne se perd', () => {
  it('un stockage qui refuse l’écriture est dit en erreur, jamais « mis en brouillon »', async () => {
    hote(() => rep(200, { ok: true }));
    const ajout = IDBObjectStore.prototype.add;
    let ecritures = 0;
    vi.spyOn(IDBObjectStore.prototype, 'add').mockImplementation(function (this: IDBObjectStore, ...a) {
      if (++ecritures > 2) throw new DOMException('Quota dépassé', 'QuotaExceededError');
      return ajout.apply(this, a as Parameters<typeof ajout>);
    });
    const client = telephone();
    const dits: string[] = [];
    for (const d of ['A', 'B', 'C', 'D', 'E']) {
      const r = await enregistrer(client, d);
      if (r.ok) dits.push(d);
      else expect(r.message).toBe(MSG_STOCKAGE_REFUSE);
      if (r.ok) expect(r.message).toBe(MSG_HORS_LIGNE);
    }
    expect(dits).toEqual(['A', 'B']);
    // A fresh page (the phone reloaded) finds every change it was told was kept.
    expect((await fileStockee()).map((c) => c.record!.diagnostic)).toEqual(dits);
    expect(client.etat.enAttente).toBe(2);
  });

  it.each<[string, Appel]>([
    ['400', rep(400, { ok: false, erreur: 'Champ obligatoire manquant.' })],
    ['403', rep(403, { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' })],
    ['200 sans ok', rep(200, {})],
    ['409 sans version de l’hôte', rep(409, { ok: false })],
  ])('un rejeu refusé (%s) reste visible avec le message de l’hôte jusqu’à ce qu’on l’abandonne', async (_cas, a) => {
    const h = hote(() => a);
    const client = telephone();
    await enregistrer(client, 'Otite');
    await enregistrer(client, 'Angine');
    h.panne = false;
    await client.rejouerFileHorsLigne();
    const message = (a.etat === 'reponse' && (a.corps.erreur as string)) || /refusée|Conflit/;
    expect(client.etat.refusees).toHaveLength(2);
    expect(client.etat.refusees[0]!.message).toMatch(message);
    expect(client.etat.enAttente).toBe(0);
    expect(await fileStockee()).toHaveLength(2);
    // Held until the user decides: the next replays do not send them again.
    await client.synchroniser();
    expect(h.envois).toHaveLength(2);
    await client.renvoyerRefusee(client.etat.refusees[0]!.op_uuid);
    expect(h.envois).toHaveLength(3);
    await client.abandonnerRefusee(client.etat.refusees[0]!.op_uuid);
    expect(client.etat.refusees).toHaveLength(1);
    expect(await fileStockee()).toHaveLength(1);
  });

  it.each([500, 503])('un rejeu sur %i garde la file, dit le message de l’hôte et repart ensuite', async (statut) => {
    let reponse = rep(statut, { ok: false, erreur: 'Disque plein sur l’appareil maître.' });
    const h = hote(() => reponse);
    const client = telephone();
    await enregistrer(client, 'Otite');
    await enregistrer(client, 'Angine');
    h.panne = false;
    await client.rejouerFileHorsLigne();
    expect(client.etat.alerte).toContain('Disque plein sur l’appareil maître.');
    expect(client.etat.enAttente).toBe(2);
    expect(h.envois).toHaveLength(1); // the replay stops at the first one, order kept
    reponse = rep(200, { ok: true });
    await client.rejouerFileHorsLigne();
    expect(await fileStockee()).toEqual([]);
    expect(client.etat.alerte).toBeNull();
  });

  it('deux onglets qui enregistrent hors ligne en même temps : 24 enregistrements, aucun perdu', async () => {
    hote(() => rep(200, { ok: true }));
    // Each tab sees the other's local storage late, as browsers sync it between processes.
    const partage = new Map<string, string>();
    const onglet = () => {
      const vue = memoire(new Map(partage));
      return { ...vue, ecrire: (c: string, v: string) => (vue.ecrire(c, v), partage.set(c, v)) };
    };
    const a = telephone(onglet());
    const b = telephone(onglet());
    const saisir = async (c: ClientSecondaire, nom: string) => {
      for (let i = 0; i < 12; i++) expect((await enregistrer(c, `${nom}${i}`)).ok).toBe(true);
    };
    await Promise.all([saisir(a, 'a'), saisir(b, 'b')]);
    const diagnostics = (await fileStockee()).map((c) => String(c.record!.diagnostic));
    expect(diagnostics).toHaveLength(24);
    expect(new Set(diagnostics).size).toBe(24);
    expect(diagnostics.filter((d) => d.startsWith('a'))).toEqual(Array.from({ length: 12 }, (_, i) => `a${i}`));
  });
});

describe('reprise de la file laissée dans le stockage local par une version précédente', () => {
  const entree = (op: string, diagnostic: string) => ({
    op_uuid: op,
    type: 'upsert',
    table: T,
    record: { id: `f-${op}`, diagnostic },
    cree_le: '2026-03-09T08:00:00.000Z',
  });
  const ancienne = JSON.stringify([entree('a', 'Otite'), { type: 'fusion' }, entree('b', 'Angine')]);

  it('tout passe dans la nouvelle file, dans l’ordre ; l’illisible reste à part', async () => {
    const local = memoire();
    local.ecrire(CLE_FILE, ancienne);
    // Another tab, already updated, queued a change before the old queue was found.
    await mettreEnFile('deja', entree('deja', 'Grippe'));
    const client = new ClientSecondaire({ session: memoire(), local, repeter: () => () => {} });
    await client.reprendreSession();
    expect((await fileStockee()).map((c) => c.op_uuid)).toEqual(['deja', 'a', 'b']);
    expect(local.lire(CLE_FILE)).toBeNull();
    expect(JSON.parse(local.lire(CLE_FILE_ECARTEE)!)).toEqual([ancienne]);
    expect(client.etat).toMatchObject({ enAttente: 3, ecartees: 1 });
  });

  it('deux onglets qui reprennent la même file ne la doublent pas', async () => {
    const partage = memoire();
    partage.ecrire(CLE_FILE, ancienne);
    const a = new ClientSecondaire({
      session: memoire(),
      local: memoire(new Map(partage.donnees)),
      repeter: () => () => {},
    });
    const b = new ClientSecondaire({
      session: memoire(),
      local: memoire(new Map(partage.donnees)),
      repeter: () => () => {},
    });
    await Promise.all([a.reprendreSession(), b.reprendreSession()]);
    expect((await fileStockee()).map((c) => c.op_uuid)).toEqual(['a', 'b']);
  });

  it('si la base refuse la reprise, la file reste dans le stockage local pour la fois suivante', async () => {
    const local = memoire();
    local.ecrire(CLE_FILE, ancienne);
    vi.spyOn(IDBObjectStore.prototype, 'add').mockImplementation(() => {
      throw new DOMException('Quota dépassé', 'QuotaExceededError');
    });
    const client = new ClientSecondaire({ session: memoire(), local, repeter: () => () => {} });
    await client.reprendreSession();
    expect(local.lire(CLE_FILE)).toBe(ancienne);
    vi.restoreAllMocks();
    await client.reprendreSession();
    expect((await fileStockee()).map((c) => c.op_uuid)).toEqual(['a', 'b']);
    expect(local.lire(CLE_FILE)).toBeNull();
  });
});
