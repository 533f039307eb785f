import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  chargerExemples,
  enregistrerFiche,
  lireFiche,
  lireFiches,
  lireJournal,
  lireTombstones,
  supprimerFiches,
} from '../store';
import { baseVierge } from '../store/baseDeTest';
import type { Fiche } from '../model/types';
import { definirHorloge } from '../platform/horloge';
import { lireConflits, viderConflits } from './conflits';
import { TAILLE_MAX_FICHIER } from './format';
import {
  construirePaquet,
  exporterPaquetSync,
  fusionnerTable,
  importerPaquetSync,
  MSG_PAQUET_INVALIDE,
  nomFichierPaquet,
} from './paquet';
import { photographierBase } from './outilsDeTest';

vi.mock('./livraison', () => ({
  livrerFichier: vi.fn(async (nom: string) => ({
    ok: true,
    chemin: nom,
    message: `Fichier « ${nom} » téléchargé.`,
  })),
}));
import { livrerFichier } from './livraison';

const P = 'patients_dossiers';

beforeEach(async () => {
  await baseVierge();
  viderConflits();
  vi.mocked(livrerFichier).mockClear();
});

const fiche = (id: string, version: number, extra: Fiche = {}): Fiche => ({
  id,
  version_enregistrement: version,
  op_uuid: `op-${id}-${version}`,
  modifie_le: '2026-01-01T00:00:00.000Z',
  nom_complet: 'A',
  ...extra,
});

describe('fusionnerTable', () => {
  const L = fiche('a', 2);
  it.each<[string, Fiche, 'ajoutes' | 'remplaces' | 'conflits' | 'rien']>([
    ['absente localement', fiche('b', 1), 'ajoutes'],
    ['version reçue supérieure', fiche('a', 3, { nom_complet: 'B' }), 'remplaces'],
    ['même version, contenu différent', fiche('a', 2, { nom_complet: 'B' }), 'conflits'],
    ['même version, membre présent d’un seul côté', fiche('a', 2, { telephone: '1' }), 'conflits'],
    [
      'même version, seuls modifie_le et op_uuid diffèrent',
      fiche('a', 2, { op_uuid: 'x', modifie_le: '2027-01-01T00:00:00.000Z' }),
      'rien',
    ],
    ['version reçue inférieure', fiche('a', 1, { nom_complet: 'B' }), 'rien'],
  ])('%s', (_nom, recue, attendu) => {
    const r = fusionnerTable([L], [recue], P);
    const compte = { ajoutes: r.ajoutes.length, remplaces: r.remplaces.length, conflits: r.conflits.length };
    expect(compte).toEqual({ ajoutes: 0, remplaces: 0, conflits: 0, ...(attendu === 'rien' ? {} : { [attendu]: 1 }) });
    if (attendu === 'conflits')
      expect(r.conflits[0]).toEqual({ table: P, id: 'a', local: L, distant: recue, source: 'paquet' });
  });

  it('valeurs comparées par leur forme JSON : 1 et "1" diffèrent', () => {
    expect(fusionnerTable([fiche('a', 1, { age: 1 })], [fiche('a', 1, { age: '1' })], P).conflits).toHaveLength(1);
  });
});

describe('export', () => {
  it('paquet : ordre des membres, formation exclue, exemples et suppressions inclus, deux espaces', async () => {
    await chargerExemples('proprio');
    await enregistrerFiche(P, { id: 'f', nom_complet: 'Stagiaire' }, 'proprio', true);
    await supprimerFiches(P, ['ex-module1-1'], 'proprio');
    const paquet = await construirePaquet();
    expect(Object.keys(paquet)).toEqual(['version_format', 'appareil_emetteur', 'genere_le', 'tables', 'tombstones']);
    expect(Object.keys(paquet.tables)).toEqual([
      'patients_dossiers',
      'consultations_medicales',
      'rendez_vous_cabinet',
      'stock_pharmacie',
      'facturation_medicale',
      'paiements_factures',
      'clotures_caisse',
    ]);
    expect(paquet.tables[P]!.map((f) => f.id)).toEqual(['ex-module1-2', 'ex-module1-3']);
    expect(paquet.tombstones).toHaveLength(1);
    expect(paquet.appareil_emetteur).toMatch(/^SNT-[0-9A-F]{8}$/);
    expect((await construirePaquet()).appareil_emetteur).toBe(paquet.appareil_emetteur);

    const r = await exporterPaquetSync();
    const [nom, mime, octets] = vi.mocked(livrerFichier).mock.calls[0]!;
    expect(nom).toMatch(/^sync-snt-\d+\.json$/);
    expect(mime).toBe('application/json');
    const texte = new TextDecoder().decode(octets);
    expect(texte).toBe(JSON.stringify(JSON.parse(texte), null, 2));
    expect(r).toEqual({
      ok: true,
      message: `Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier « ${nom} » téléchargé.`,
    });
    expect(nomFichierPaquet(42)).toBe('sync-snt-42.json');
  });

  it('fichier non remis : le message de l’enregistrement seul', async () => {
    vi.mocked(livrerFichier).mockResolvedValueOnce({
      ok: false,
      message: 'Échec du téléchargement : disque plein',
    });
    expect(await exporterPaquetSync()).toEqual({ ok: false, message: 'Échec du téléchargement : disque plein' });
  });
});

/** A package text from explicit parts. */
const paquetTexte = (tables: Record<string, Fiche[]>, tombstones: unknown[] = []) =>
  JSON.stringify(
    { version_format: 1, appareil_emetteur: 'SNT-TEST', genere_le: '2026-01-01T00:00:00.000Z', tables, tombstones },
    null,
    2,
  );

describe('import', () => {
  it('les cas de fusion avec leurs compteurs et le message', async () => {
    const v = async (id: string, n: number, valeurs: Fiche) => {
      for (let i = 0; i < n; i++) await enregistrerFiche(P, { id, ...valeurs }, 'b');
      return (await lireFiche(P, id))!;
    };
    const ancienne = await v('ancienne', 2, { nom_complet: 'B v2' });
    const conflit = await v('conflit', 2, { nom_complet: 'B' });
    const pareille = await v('pareille', 2, { nom_complet: 'Même' });
    await v('supprimee-chez-a', 3, { nom_complet: 'B l’a changée après' });
    const formationLocale = await enregistrerFiche(P, { id: 'formation-b', nom_complet: 'Stagiaire' }, 'b', true);
    await v('supprimee-chez-b', 1, { nom_complet: 'x' });
    await supprimerFiches(P, ['supprimee-chez-b'], 'b');

    const recu = [
      { ...ancienne, version_enregistrement: 3, nom_complet: 'A v3', op_uuid: 'op-a3' },
      { ...conflit, nom_complet: 'A', op_uuid: 'op-a' },
      { ...pareille, op_uuid: 'autre', modifie_le: '2030-01-01T00:00:00.000Z' },
      fiche('nouvelle', 4),
      fiche('supprimee-chez-b', 1),
      { ...formationLocale, version_enregistrement: 1, nom_complet: 'Autre' },
    ];
    const journalAvant = (await lireJournal()).length;
    const r = await importerPaquetSync(
      paquetTexte({ [P]: recu }, [
        { table: P, id: 'supprimee-chez-a', deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'a' },
      ]),
      'b',
    );
    expect(r.message).toBe('Synchronisation : 2 ajouté(s), 1 mis à jour, 1 supprimé(s), 2 conflit(s) à arbitrer.');
    expect(await lireFiche(P, 'ancienne')).toEqual(recu[0]);
    expect(await lireFiche(P, 'conflit')).toEqual(conflit);
    expect(await lireFiche(P, 'pareille')).toEqual(pareille);
    expect(await lireFiche(P, 'supprimee-chez-a')).toBeUndefined();
    expect(await lireFiche(P, 'nouvelle')).toEqual(recu[3]);
    expect(await lireFiche(P, 'supprimee-chez-b')).toEqual(recu[4]);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['supprimee-chez-b', 'supprimee-chez-a']);
    expect(lireConflits().map((c) => [c.id, c.source])).toEqual([
      ['conflit', 'paquet'],
      ['formation-b', 'paquet'],
    ]);
    // writes of the merge journal nothing; the received deletion journals once
    expect((await lireJournal()).slice(journalAvant).map((e) => `${e.action} ${e.details}`)).toEqual([
      'SYNC_TOMBSTONES nb=1',
    ]);

    // the same package again: nothing added or replaced, the same conflicts again
    const encore = await importerPaquetSync(paquetTexte({ [P]: recu }), 'b');
    expect(encore.message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.');
    expect(lireConflits()).toHaveLength(4);
  });

  it('paquet de suppressions seules ; table absente laissée telle quelle', async () => {
    await chargerExemples('b');
    const r = await importerPaquetSync(
      JSON.stringify({
        tombstones: [
          { table: 'stock_pharmacie', id: 'ex-module4-2', deleted_at: '2026-01-01T00:00:00.000Z' },
          { table: 'inconnue', id: 'z', deleted_at: '2026-01-01T00:00:00.000Z' },
        ],
      }),
      'b',
    );
    expect(r.message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 1 supprimé(s), 0 conflit(s) à arbitrer.');
    expect(await lireFiches(P)).toHaveLength(3);
    expect((await lireTombstones()).map((t) => t.table)).toEqual(['stock_pharmacie']);
  });

  it('des exemples chargés à des moments différents arrivent en conflit', async () => {
    definirHorloge(() => new Date('2026-03-01T08:00:00.000Z'));
    await chargerExemples('a');
    const paquetA = JSON.stringify(await construirePaquet());
    await baseVierge();
    definirHorloge(() => new Date('2026-03-02T08:00:00.000Z'));
    await chargerExemples('b');
    const r = await importerPaquetSync(paquetA, 'b');
    expect(r.conflits).toHaveLength(15);
  });

  const valide = (): Record<string, unknown> =>
    JSON.parse(paquetTexte({ [P]: [fiche('nouvelle', 1)] }, [{ table: P, id: 'ex-module1-1' }]));
  const avec = (modif: (p: Record<string, unknown>) => void) => () => {
    const p = valide();
    modif(p);
    return JSON.stringify(p);
  };
  const cas: [string, () => string][] = [
    ['pas du JSON', () => 'bonjour'],
    ['tronqué', () => paquetTexte({ [P]: [fiche('nouvelle', 1)] }).slice(0, 80)],
    ['JSON d’une autre forme (liste)', () => '[]'],
    ['JSON d’une autre forme (nombre)', () => '42'],
    ['objet sans tables ni suppressions', () => '{"version_format":1}'],
    ['version de format plus récente', avec((p) => (p.version_format = 2))],
    ['tables qui ne sont pas un objet', avec((p) => (p.tables = [1]))],
    ['suppressions qui ne sont pas une liste', avec((p) => (p.tombstones = 'tout'))],
    ['suppression qui n’est pas un objet', avec((p) => (p.tombstones = [{ table: P, id: 'a' }, 'b']))],
    ['table inconnue', avec((p) => ((p.tables as Record<string, unknown>).clients_secrets = []))],
    ['champ inconnu', avec((p) => ((p.tables as Record<string, unknown>)[P] = [{ id: 'q', script: '<x>' }]))],
    ['fiche sans identifiant', avec((p) => ((p.tables as Record<string, unknown>)[P] = [{ nom_complet: 'x' }]))],
    [
      'valeur objet dans un champ',
      avec((p) => ((p.tables as Record<string, unknown>)[P] = [{ id: 'q', nom_complet: { a: 1 } }])),
    ],
    [
      'version illisible',
      avec((p) => ((p.tables as Record<string, unknown>)[P] = [{ id: 'q', version_enregistrement: '9' }])),
    ],
    [
      'sauvegarde chiffrée au lieu d’un paquet',
      () => JSON.stringify({ version: 1, algorithme: 'AES-256-GCM', sel: [], iv: [], donnees: [] }),
    ],
  ];
  it.each(cas)(
    '%s : « Fichier de synchronisation invalide. », base inchangée, aucun conflit',
    async (_nom, fabriquer) => {
      await chargerExemples('b');
      const avant = await photographierBase();
      expect(await importerPaquetSync(fabriquer(), 'b')).toEqual({ ok: false, message: MSG_PAQUET_INVALIDE });
      expect(await photographierBase()).toEqual(avant);
      expect(lireConflits()).toEqual([]);
    },
  );

  it('un fichier de plus de 150 Mo est refusé sans être lu', async () => {
    const avant = await photographierBase();
    expect(await importerPaquetSync(' '.repeat(TAILLE_MAX_FICHIER + 1), 'b')).toEqual({
      ok: false,
      message: MSG_PAQUET_INVALIDE,
    });
    expect(await photographierBase()).toEqual(avant);
  });
});
