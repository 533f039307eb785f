import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../../model/types';
import type { Stockage } from '../../platform/stockage';
import { definirTransport, type Appel, type Corps } from './api';
import { fileVierge } from '../../store/fileDeTest';
import { ClientSecondaire } from './client';

function memoire(): Stockage {
  const donnees = new Map<string, string>();
  return {
    lire: (c) => donnees.get(c) ?? null,
    ecrire: (c, v) => void donnees.set(c, v),
    supprimer: (c) => void donnees.delete(c),
  };
}

const COMPTE = { id: 'c1', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur' };
const fiche = (id: string, diagnostic: string): Fiche => ({ id, diagnostic, version_enregistrement: 1 });
const rep = (statut: number, corps: Corps, etag = ''): Appel => ({
  etat: 'reponse',
  statut,
  typeContenu: 'application/json',
  corps,
  etag,
});
const complet = rep(
  200,
  {
    ok: true,
    compte: COMPTE,
    demarrage: 'ab12',
    revision: 3,
    structure: { nomOrganisme: 'Espoir' },
    tables: { patients_dossiers: [fiche('a', 'grippe'), fiche('b', 'paludisme')] },
  },
  '"ab12-3-x"',
);
const delta = (corps: Corps) =>
  rep(
    200,
    { ok: true, compte: COMPTE, delta: true, demarrage: 'ab12', depuis: 3, revision: 4, ...corps },
    '"ab12-4-x"',
  );

/** A client whose first refresh loads `complet`, then gets `suivante`; the requests are kept. */
async function apres(suivante: Appel) {
  const requetes: { chemin: string; siAucun?: string }[] = [];
  const reponses = [complet, suivante];
  definirTransport(async (chemin, r) => {
    requetes.push({ chemin, siAucun: r?.siAucun });
    return reponses.shift() ?? rep(304, {});
  });
  const client = new ClientSecondaire({ session: memoire(), local: memoire(), repeter: () => () => {} });
  client.adopterConnexion({ token: 'jeton', compte: COMPTE, structure: {} });
  await client.rafraichirSnapshot();
  const avant = client.etat.tables!.patients_dossiers!;
  await client.rafraichirSnapshot();
  return { client, requetes, avant, apres: client.etat.tables!.patients_dossiers! };
}

beforeEach(fileVierge);
afterEach(() => definirTransport(null));

describe('rafraîchissement conditionnel et par delta', () => {
  it('demande depuis sa révision avec son étiquette et garde ses tables sur un 304', async () => {
    const { client, requetes, avant, apres: ensuite } = await apres(rep(304, {}));
    expect(requetes[0]).toEqual({ chemin: '/api/wifi/snapshot', siAucun: undefined });
    expect(requetes[1]).toEqual({ chemin: '/api/wifi/snapshot?depuis=ab12.3', siAucun: '"ab12-3-x"' });
    expect(ensuite).toBe(avant);
    expect(client.etat.enLigne).toBe(true);
  });

  it('applique un delta : fiches écrites à leur place, ajoutées, retirées', async () => {
    const { apres: ensuite } = await apres(
      delta({
        tables: { patients_dossiers: [fiche('b', 'typhoïde'), fiche('c', 'angine')] },
        supprimes: { patients_dossiers: ['a'] },
      }),
    );
    expect(ensuite).toEqual([fiche('b', 'typhoïde'), fiche('c', 'angine')]);
  });

  it.each([
    ['une fiche sans identifiant', { tables: { patients_dossiers: [{ diagnostic: 'x' }] } }],
    ['des retraits qui ne sont pas une liste', { supprimes: { patients_dossiers: 'a' } }],
  ])('refuse tout le delta pour %s', async (_cas, corps) => {
    const { client, avant, apres: ensuite } = await apres(delta(corps));
    expect(ensuite).toBe(avant);
    expect(client.etat.alerte).toMatch(/illisible/);
  });

  it("ignore un delta qui ne part pas de ce que l'appareil tient", async () => {
    const {
      client,
      avant,
      apres: ensuite,
    } = await apres(delta({ depuis: 2, tables: { patients_dossiers: [fiche('z', 'x')] } }));
    expect(ensuite).toBe(avant);
    expect(client.etat.alerte).toBeNull();
  });
});
