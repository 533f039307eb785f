import { afterEach, describe, expect, it } from 'vitest';
import type { Stockage } from '../../platform/stockage';
import { definirTransport, type Appel, type Corps } from './api';
import { connecter, INCONNU, type SaisieConnexion } from './connexion';
import { jetonAppareil, memoriserJetonAppareil } from './jetonAppareil';

const COMPTE = { id: 'c1', identifiant: 'accueil.o', nom_complet: 'Olga Ngoma', role: 'operateur' };
const JETON_A = `${'a'.repeat(24)}.${'1'.repeat(32)}`;
const JETON_B = `${'b'.repeat(24)}.${'2'.repeat(32)}`;

const rep = (statut: number, corps: Corps): Appel => ({
  etat: 'reponse',
  statut,
  typeContenu: 'application/json',
  corps,
});

function memoire(): Stockage {
  const d = new Map<string, string>();
  return { lire: (c) => d.get(c) ?? null, ecrire: (c, v) => void d.set(c, v), supprimer: (c) => void d.delete(c) };
}

const saisie = (identifiant: string, pin: string): SaisieConnexion => ({
  identifiant,
  motDePasse: '',
  pin,
  nouveauMotDePasse: '',
  confirmationMotDePasse: '',
  nouveauPin: '',
  confirmationPin: '',
});
const connu = { ...INCONNU, sel: 'ab'.repeat(16), aMotDePasse: false };

afterEach(() => definirTransport(null));

describe('jeton d’appareil', () => {
  it('gardé par identifiant ; ce qui n’a pas la forme d’un jeton ne remplace rien', () => {
    const s = memoire();
    expect(jetonAppareil('a', s)).toBe('');
    memoriserJetonAppareil('a', JETON_A, s);
    memoriserJetonAppareil('b', JETON_B, s);
    for (const faux of [undefined, '', 'x.y', 42, `${JETON_A}0`]) memoriserJetonAppareil('a', faux, s);
    expect([jetonAppareil('a', s), jetonAppareil('b', s)]).toEqual([JETON_A, JETON_B]);
  });

  it('un stockage abîmé se lit comme vide', () => {
    const s = memoire();
    s.ecrire('korval-wifi-jetons-appareil', '{pas du json');
    expect(jetonAppareil('a', s)).toBe('');
    memoriserJetonAppareil('a', JETON_A, s);
    expect(jetonAppareil('a', s)).toBe(JETON_A);
  });

  it('reçu à une connexion réussie, renvoyé à la suivante du même compte ; un refus le garde', async () => {
    const envoyes: unknown[] = [];
    let reponse: Appel = rep(200, { ok: true, token: 't', compte: COMPTE, structure: {}, jeton_appareil: JETON_A });
    definirTransport(async (_chemin, r) => {
      envoyes.push((r?.corps as Corps | undefined)?.jeton_appareil);
      return reponse;
    });
    const identifiant = 'jeton.test';
    expect((await connecter(saisie(identifiant, '123456'), connu, 'x')).erreur).toBeUndefined();
    reponse = rep(401, { ok: false, erreur: 'Code PIN incorrect.' });
    expect((await connecter(saisie(identifiant, '000000'), connu, 'x')).erreur).toBe('Code PIN incorrect.');
    expect(await connecter(saisie('autre.compte', '123456'), connu, 'x')).toMatchObject({
      erreur: 'Code PIN incorrect.',
    });
    expect(envoyes).toEqual(['', JETON_A, '']);
  });
});
