import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  enregistrerFichier,
  nomDossierApplication,
  telechargerNavigateur,
  type DependancesEnregistrement,
} from './enregistrerFichier';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function bureau(reponse: (nom: string, args: Record<string, unknown>) => Promise<unknown>) {
  const appels: [string, Record<string, unknown>][] = [];
  const telecharger = vi.fn();
  const dependances: DependancesEnregistrement = {
    pontDisponible: () => true,
    invoquer: (async (nom: string, args: Record<string, unknown>) => {
      appels.push([nom, args]);
      return reponse(nom, args);
    }) as DependancesEnregistrement['invoquer'],
    telecharger,
  };
  return { appels, telecharger, dependances };
}

function navigateur(telecharger: DependancesEnregistrement['telecharger']): DependancesEnregistrement {
  return {
    pontDisponible: () => false,
    invoquer: () => Promise.reject(new Error('aucun pont')),
    telecharger,
  };
}

describe('nom du dossier de l’application', () => {
  it.each([
    ['KORVAL Santelia Pro', 'KORVAL Santelia Pro'],
    ['  Clinique Élan — Pro!  ', 'Clinique Elan  Pro'],
    ['Santé/Caisse_2', 'SanteCaisse_2'],
    ['—…!', 'KORVAL'],
    ['', 'KORVAL'],
  ])('%j → %j', (titre, attendu) => expect(nomDossierApplication(titre)).toBe(attendu));
});

describe('enregistrerFichier sur le bureau', () => {
  it('appelle enregistrer_fichier_local avec ses quatre arguments et rend le chemin', async () => {
    const chemin = '/home/awa/Documents/KORVAL Santelia Pro/liste.csv';
    const { appels, telecharger, dependances } = bureau(async () => chemin);
    const r = await enregistrerFichier('liste.csv', 'text/csv;charset=utf-8', 'QUJD', false, dependances);
    expect(r).toEqual({ ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` });
    expect(appels).toEqual([
      [
        'enregistrer_fichier_local',
        { dossierApp: 'KORVAL Santelia Pro', nomFichier: 'liste.csv', contenuBase64: 'QUJD', ouvrirApres: false },
      ],
    ]);
    expect(telecharger).not.toHaveBeenCalled();
  });

  it('transmet ouvrirApres', async () => {
    const { appels, dependances } = bureau(async () => '/x.pdf');
    await enregistrerFichier('x.pdf', 'application/pdf', 'QUJD', true, dependances);
    expect(appels[0]![1].ouvrirApres).toBe(true);
  });

  it('une erreur de la commande devient « Échec d’enregistrement Windows : … »', async () => {
    const { dependances } = bureau(() => Promise.reject(new Error('Écriture fichier impossible : Permission denied')));
    const r = await enregistrerFichier('x.pdf', 'application/pdf', 'QUJD', false, dependances);
    expect(r).toEqual({
      ok: false,
      message: "Échec d'enregistrement Windows : Écriture fichier impossible : Permission denied",
    });
  });
});

describe('enregistrerFichier dans un navigateur', () => {
  it('décode le base64 et propose le téléchargement sous le nom et le type donnés', async () => {
    const telecharger = vi.fn();
    const r = await enregistrerFichier('Fiche.pdf', 'application/pdf', 'QUJD\nREVG', true, navigateur(telecharger));
    expect(r).toEqual({ ok: true, chemin: 'Fiche.pdf', message: 'Fichier « Fiche.pdf » téléchargé.' });
    expect(telecharger).toHaveBeenCalledTimes(1);
    const [octets, nom, type] = telecharger.mock.calls[0]!;
    expect([...(octets as Uint8Array)]).toEqual([...Buffer.from('ABCDEF')]);
    expect([nom, type]).toEqual(['Fiche.pdf', 'application/pdf']);
  });

  it.each([
    ['un contenu qui n’est pas du base64', 'QU*D', () => undefined],
    [
      'un téléchargement refusé',
      'QUJD',
      () => {
        throw new Error('bloqué');
      },
    ],
  ])('%s donne « Échec du téléchargement : … »', async (_cas, contenu, telecharger) => {
    const r = await enregistrerFichier('x.csv', 'text/csv', contenu, false, navigateur(telecharger));
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Échec du téléchargement : ./);
    expect(r.chemin).toBeUndefined();
  });

  it('le téléchargement par défaut passe par un lien temporaire et libère l’adresse 1,5 s plus tard', () => {
    vi.useFakeTimers();
    const cliques: { href: string; download: string }[] = [];
    const lien = {
      href: '',
      download: '',
      rel: '',
      style: { display: '' },
      click() {
        cliques.push({ href: this.href, download: this.download });
      },
      remove: vi.fn(),
    };
    vi.stubGlobal('document', { createElement: () => lien, body: { appendChild: vi.fn() } });
    const creer = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:essai');
    const liberer = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);

    telechargerNavigateur(new Uint8Array([65, 66]), 'a.csv', 'text/csv');
    expect(cliques).toEqual([{ href: 'blob:essai', download: 'a.csv' }]);
    expect((creer.mock.calls[0]![0] as Blob).type).toBe('text/csv');
    expect(lien.remove).toHaveBeenCalled();
    vi.advanceTimersByTime(1499);
    expect(liberer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(liberer).toHaveBeenCalledWith('blob:essai');
    creer.mockRestore();
    liberer.mockRestore();
  });
});

describe('enregistrerFichier avec le pont réel', () => {
  it('utilise window.__KORVAL_NATIF__ quand il est présent', async () => {
    const invoquer = vi.fn(async () => '/h/Documents/KORVAL Santelia Pro/a.pdf');
    vi.stubGlobal('__KORVAL_NATIF__', { invoquer });
    const r = await enregistrerFichier('a.pdf', 'application/pdf', 'QUJD');
    expect(r.ok).toBe(true);
    expect(invoquer).toHaveBeenCalledWith('enregistrer_fichier_local', {
      dossierApp: 'KORVAL Santelia Pro',
      nomFichier: 'a.pdf',
      contenuBase64: 'QUJD',
      ouvrirApres: false,
    });
  });
});
