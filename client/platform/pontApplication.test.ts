import { describe, expect, it, vi } from 'vitest';
import { annoncerPageChargee, invoquerParHttp, lireSecretPont } from './pontApplication';
import type { Stockage } from './stockage';

const SECRET = 'ab'.repeat(32);

function stockage(): Stockage & { valeurs: Map<string, string> } {
  const valeurs = new Map<string, string>();
  return {
    valeurs,
    lire: (c) => valeurs.get(c) ?? null,
    ecrire: (c, v) => void valeurs.set(c, v),
    supprimer: (c) => void valeurs.delete(c),
  };
}

function adresse(fragment: string) {
  return { fragment, sansFragment: '/index.html', remplacer: vi.fn() };
}

/** A program answering each path with the given JSON, recording the calls. */
function programme(reponses: Record<string, unknown>) {
  const appels: { chemin: string; autorisation: string; corps: unknown }[] = [];
  const envoyer = vi.fn(async (chemin: string, init: RequestInit) => {
    appels.push({
      chemin,
      autorisation: (init.headers as Record<string, string>).Authorization!,
      corps: JSON.parse(init.body as string),
    });
    return new Response(JSON.stringify(reponses[chemin]));
  });
  return { envoyer, appels };
}

describe('pont de la fenêtre en mode application', () => {
  it('prend le secret dans l’adresse, l’en retire et le garde pour un rechargement de la fenêtre', () => {
    const s = stockage();
    const a = adresse(`#korval-pont=${SECRET}`);
    expect(lireSecretPont(a, s)).toBe(SECRET);
    expect(a.remplacer).toHaveBeenCalledWith('/index.html');
    const rechargement = adresse('');
    expect(lireSecretPont(rechargement, s)).toBe(SECRET);
    expect(rechargement.remplacer).not.toHaveBeenCalled();
  });

  it.each([
    ['sans fragment', ''],
    ['secret trop court', '#korval-pont=abcd'],
    ['autre fragment', '#param-identite'],
    ['secret en majuscules', `#korval-pont=${SECRET.toUpperCase()}`],
  ])('%s : pas de pont, adresse intacte', (_cas, fragment) => {
    const a = adresse(fragment);
    expect(lireSecretPont(a, stockage())).toBeUndefined();
    expect(a.remplacer).not.toHaveBeenCalled();
  });

  it('appelle le programme avec le secret et rend la valeur ou le refus en Error française', async () => {
    const ok = programme({ '/__korval/pont': { ok: true, valeur: 'C:\\Documents\\a.pdf' } });
    expect(await invoquerParHttp(ok.envoyer, SECRET)('enregistrer_fichier_local', { nomFichier: 'a.pdf' })).toBe(
      'C:\\Documents\\a.pdf',
    );
    expect(ok.appels).toEqual([
      {
        chemin: '/__korval/pont',
        autorisation: `Bearer ${SECRET}`,
        corps: { nom: 'enregistrer_fichier_local', args: { nomFichier: 'a.pdf' } },
      },
    ]);
    const refus = programme({ '/__korval/pont': { ok: false, erreur: 'Commande inconnue : x' } });
    await expect(invoquerParHttp(refus.envoyer, SECRET)('x', {})).rejects.toThrow('Commande inconnue : x');
    const absent = vi.fn(() => Promise.reject(new TypeError('Failed to fetch')));
    await expect(invoquerParHttp(absent, SECRET)('x', {})).rejects.toThrow('Le programme KORVAL ne répond plus');
  });

  it('annonce la page chargée et renvoie le résultat de chaque script du programme', async () => {
    const p = programme({
      '/__korval/pret': {
        scripts: [
          { id: 1, corps: 'await null; return { somme: 1 + 1 };' },
          { id: 2, corps: 'throw new Error("raté");' },
        ],
      },
      '/__korval/resultat': { ok: true },
    });
    await annoncerPageChargee(p.envoyer, SECRET);
    expect(p.appels.map((a) => [a.chemin, a.corps])).toEqual([
      ['/__korval/pret', {}],
      ['/__korval/resultat', { id: 1, ok: true, resultat: '{"somme":2}' }],
      ['/__korval/resultat', { id: 2, ok: false, resultat: 'raté' }],
    ]);
  });
});
