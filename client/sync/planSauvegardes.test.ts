import { describe, expect, it } from 'vitest';
import {
  alerteSauvegarde,
  apresTentative,
  apresUsage,
  auDemarrage,
  ETAT_INITIAL,
  fichiersASupprimer,
  nomFichierAuto,
  MOTIF_NOM_AUTO,
  prochaineSauvegarde,
  type EtatSauvegardes,
} from './planSauvegardes';

const H = 3_600_000;
const local = (j: number, h = 12) => new Date(2026, 11, j, h).getTime(); // December 2026, local time
const etat = (e: Partial<EtatSauvegardes>): EtatSauvegardes => ({ ...ETAT_INITIAL, ...e });

describe('quand sauvegarder', () => {
  it.each([
    [
      'premier démarrage du jour, modifiée la veille sans sauvegarde',
      { derniereModification: local(12, 17), dernierJourDemarrage: '2026-12-12' },
      true,
    ],
    [
      'modifications anciennes de plusieurs jours',
      { derniereModification: local(3), dernierJourDemarrage: '2026-12-03' },
      true,
    ],
    ['déjà démarrée aujourd’hui', { derniereModification: local(12, 17), dernierJourDemarrage: '2026-12-13' }, false],
    [
      'veille sauvegardée après sa dernière modification',
      { derniereModification: local(12, 17), derniereVerifiee: local(12, 18) },
      false,
    ],
    ['aucune modification', { dernierJourDemarrage: '2026-12-12' }, false],
    [
      'modifiée seulement aujourd’hui',
      { derniereModification: local(13, 8), dernierJourDemarrage: '2026-12-12' },
      false,
    ],
  ] as const)('au démarrage : %s', (_cas, e, due) => {
    const r = auDemarrage(etat(e), local(13, 9));
    expect(r.due).toBe(due);
    expect(r.etat.dernierJourDemarrage).toBe('2026-12-13');
  });

  it('compte l’usage seulement avec des modifications en attente, et déclenche à deux heures', () => {
    let e = etat({});
    e = apresUsage(e, 3 * H).etat;
    expect(e.usageAvecModifications).toBe(0);
    e = { ...e, derniereModification: local(13, 8) };
    const avant = apresUsage(e, 2 * H - 60_000);
    expect(avant.due).toBe(false);
    expect(prochaineSauvegarde(avant.etat, local(13, 10))).toBe(local(13, 10) + 60_000);
    const a = apresUsage(avant.etat, 60_000);
    expect(a.due).toBe(true);
    const ok = apresTentative(a.etat, { ms: local(13, 10), ok: true, message: '' });
    expect([ok.usageAvecModifications, ok.derniereVerifiee, prochaineSauvegarde(ok, local(13, 10))]).toEqual([
      0,
      local(13, 10),
      null,
    ]);
    const echec = apresTentative(a.etat, { ms: local(13, 10), ok: false, message: 'x' });
    expect(apresUsage(echec, 60_000).due).toBe(true);
  });

  it.each([
    ['rien à sauvegarder', {}, null],
    ['vérifiée il y a 47 h', { derniereModification: 1, derniereVerifiee: local(11, 13) }, null],
    [
      'vérifiée il y a 49 h',
      { derniereModification: 1, derniereVerifiee: local(11, 11) },
      'Dernière sauvegarde vérifiée il y a 49 h.',
    ],
    [
      'jamais vérifiée avec des fiches modifiées',
      { derniereModification: 1 },
      'Aucune sauvegarde vérifiée de vos données.',
    ],
    [
      'dernière tentative échouée',
      { derniereVerifiee: local(13, 11), derniereTentative: { ms: 1, ok: false, message: 'disque plein' } },
      'La dernière sauvegarde automatique a échoué : disque plein',
    ],
  ] as const)('alerte : %s', (_cas, e, attendu) => {
    expect(alerteSauvegarde(etat(e as Partial<EtatSauvegardes>), local(13, 12))).toBe(attendu);
  });
});

describe('rotation', () => {
  const f = (j: number, h = 12) => ({ nom: nomFichierAuto(local(j, h), '0a1b2c3d'), ms: local(j, h) });
  const jours = (de: number, a: number, h = 12) => Array.from({ length: a - de + 1 }, (_, i) => f(de + i, h));

  it.each([
    ['moins de 7 jours : le plus récent de chaque jour', [...jours(10, 13), f(13, 8), f(12, 7)], jours(10, 13)],
    [
      'chaque jour pendant 60 jours : 7 jours + 4 semaines',
      jours(-46, 13),
      [...jours(7, 13), f(6), f(-1), f(-8), f(-15)],
    ],
    [
      'trous : les 7 derniers jours qui en ont une, puis les semaines d’avant',
      [1, 3, 5, 7, 9, 11, 13, -10, -20].map((j) => f(j)),
      [1, 3, 5, 7, 9, 11, 13, -10, -20].map((j) => f(j)),
    ],
  ])('%s', (_cas, fichiers, gardes) => {
    const supprimes = fichiersASupprimer(fichiers);
    expect(
      fichiers
        .filter((x) => !supprimes.includes(x.nom))
        .map((x) => x.nom)
        .sort(),
    ).toEqual(gardes.map((x) => x.nom).sort());
  });

  it('garde au plus 11 fichiers quelle que soit la fréquence', () => {
    const toutes = Array.from({ length: 24 * 40 }, (_, i) => f(13 - Math.floor(i / 24), i % 24));
    const restent = toutes.length - fichiersASupprimer(toutes).length;
    expect(restent).toBe(11);
  });

  it('ne nomme que le motif des sauvegardes automatiques', () => {
    expect(MOTIF_NOM_AUTO.test(nomFichierAuto(1765600000000, '0a1b2c3d'))).toBe(true);
    expect(MOTIF_NOM_AUTO.test('snt-sauvegarde-1765600000000.korval.json')).toBe(false);
  });
});
