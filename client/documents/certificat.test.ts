// The certificate and diploma laid out by the real PDF writer (the documents' loader, the four
// Roboto files read from disk), then read back with poppler's pdftotext and pdfinfo.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import {
  attestationApercu,
  attestationPdf,
  definitionTitre,
  genererTitrePdf,
  nomFichierTitre,
  type EditeurTitre,
  type ImagesTitre,
  produirePdfNavigateur,
  type ProduirePdf,
  type TitreFormation,
} from './certificat';
import { policesDepuisDisque } from './pdfDeTest';

const RACINE = resolve(__dirname, '../..');
const MEDIAS = join(RACINE, 'assets/public/medias/editeur');
const CAPTURES = join(RACINE, 'test-results/captures');

const EDITEUR: EditeurTitre = {
  nom: 'KORVAL',
  slogan: 'Des outils fiables pour les structures de santé de proximité.',
  numeroAssistance: '+242 06 000 00 00',
  signataireTitre: 'Le Directeur Général',
  signataireNom: 'Direction KORVAL',
};

const CERTIFICAT: TitreFormation = {
  typeTitre: 'certificat',
  apprenant: 'Awa Ngoma',
  moduleNom: 'Patients et dossiers',
  note: 16,
  dateReussite: '02/03/2026',
  dateDelivrance: '05/03/2026',
  reference: 'CERT-SNT-MODULE1-8009',
};
const DIPLOME: TitreFormation = {
  typeTitre: 'diplome',
  apprenant: 'Awa Ngoma',
  dateReussite: '13/12/2026',
  dateDelivrance: '13/12/2026',
  reference: 'DIPL-SNT-1601',
};

const images = (): ImagesTitre => ({
  logo: readFileSync(join(MEDIAS, 'logo-korval.svg'), 'utf8'),
  signature: readFileSync(join(MEDIAS, 'signature.svg'), 'utf8'),
  cachet: readFileSync(join(MEDIAS, 'cachet.svg'), 'utf8'),
});

let produire: ProduirePdf;
const dossier = mkdtempSync(join(tmpdir(), 'korval-certificat-'));

beforeAll(() => {
  // The documents' own loader and browser build of the writer, fonts read from disk.
  policesDepuisDisque();
  produire = produirePdfNavigateur;
});

/** Produces the document, writes it to disk and returns its text (spaces and line ends
 *  folded, since the writer wraps the statement where it must) and its pdfinfo. */
async function produireEtLire(titre: TitreFormation, nom: string) {
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(await produire(definitionTitre(titre, EDITEUR, images())), 'base64'));
  const texte = execFileSync('pdftotext', ['-enc', 'UTF-8', chemin, '-'], { encoding: 'utf8' });
  const info = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
  return { chemin, texte: texte.replace(/\s+/g, ' '), info };
}

describe('textes', () => {
  it.each([0, 14, 16, 20])('la phrase du certificat dit toujours « (seuil requis : 14/20) » (note %i)', (note) => {
    expect(attestationPdf({ ...CERTIFICAT, note }, EDITEUR)).toBe(
      `KORVAL certifie que Awa Ngoma a réussi avec succès le module « Patients et dossiers » de la formation ` +
        `officielle à l'utilisation de KORVAL Santelia Pro, avec la note vérifiée de ${note}/20 (seuil requis : 14/20).`,
    );
  });

  it.each([
    [
      CERTIFICAT,
      'KORVAL certifie que Awa Ngoma a réussi le module « Patients et dossiers » de KORVAL Santelia Pro avec la note vérifiée de 16/20.',
      'Certificat-KORVAL-CERT-SNT-MODULE1-8009.pdf',
    ],
    [
      DIPLOME,
      "KORVAL certifie que Awa Ngoma a réussi l'intégralité des 5 modules de formation à l'utilisation de KORVAL Santelia Pro.",
      'Diplome-KORVAL-DIPL-SNT-1601.pdf',
    ],
  ])('aperçu et nom de fichier (%#)', (titre, apercu, fichier) => {
    expect(attestationApercu(titre, EDITEUR)).toBe(apercu);
    expect(nomFichierTitre(titre)).toBe(fichier);
  });
});

describe('PDF', () => {
  it('certificat : une page A4, la phrase, le tableau, la signature et le pied de page', async () => {
    const { chemin, texte, info } = await produireEtLire(CERTIFICAT, 'certificat.pdf');
    expect(info).toMatch(/^Pages:\s+1$/m);
    expect(info).toMatch(/^Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)$/m);
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à',
      attestationPdf(CERTIFICAT, EDITEUR),
      '(seuil requis : 14/20)',
      'Réf. : CERT-SNT-MODULE1-8009',
      'Réussite : 02/03/2026',
      'Délivré le : 05/03/2026',
      'WhatsApp officiel : +242 06 000 00 00',
      'Application métier KORVAL Santelia Pro (v1.2.1)',
      'Module validé Patients et dossiers — Note 16/20',
      'Date de réussite / Date de délivrance 02/03/2026 / 05/03/2026',
      'Fait à Brazzaville, le 05/03/2026',
      'POUR KORVAL',
      'Le Directeur Général',
      'Direction KORVAL',
      'KORVAL — Des outils fiables pour les structures de santé de proximité. · +242 06 000 00 00',
      'Réf. CERT-SNT-MODULE1-8009 · Page 1 / 1',
    ])
      expect(texte).toContain(attendu);
    // A picture of the page, kept with the test results for a person to look at.
    mkdirSync(CAPTURES, { recursive: true });
    execFileSync('pdftoppm', ['-png', '-r', '72', '-singlefile', chemin, join(CAPTURES, 'certificat-module1')]);
  });

  it('diplôme : ni module ni note, le parcours validé', async () => {
    const { chemin, texte, info } = await produireEtLire(DIPLOME, 'diplome.pdf');
    expect(info).toMatch(/^Pages:\s+1$/m);
    expect(texte).toContain('DIPLÔME OFFICIEL KORVAL DE FIN DE FORMATION');
    expect(texte).toContain(
      "KORVAL certifie que Awa Ngoma a complété et réussi avec succès l'ensemble des 5 modules de la formation " +
        "officielle à l'utilisation de l'application métier KORVAL Santelia Pro (v1.2.1).",
    );
    expect(texte).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(texte).not.toContain('Module validé');
    expect(texte).not.toMatch(/\b\d{1,2}\/20\b/);
    expect(texte).toContain('Réf. DIPL-SNT-1601 · Page 1 / 1');
    mkdirSync(CAPTURES, { recursive: true });
    execFileSync('pdftoppm', ['-png', '-r', '72', '-singlefile', chemin, join(CAPTURES, 'diplome')]);
  });

  it('un nom très long et sans images tient toujours sur une page', async () => {
    const long = { ...CERTIFICAT, apprenant: 'Marie-Françoise Ngalula Kabasele Tshimanga Mbuyi '.repeat(3).trim() };
    const chemin = join(dossier, 'long.pdf');
    writeFileSync(chemin, Buffer.from(await produire(definitionTitre(long, EDITEUR)), 'base64'));
    expect(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' })).toMatch(/^Pages:\s+1$/m);
    expect(execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' })).toContain('Page 1 / 1');
  });
});

describe('genererTitrePdf', () => {
  const produireFactice: ProduirePdf = async () => 'JVBERi0=';

  it('remet le PDF sous son nom, sans l’ouvrir, avec les images lues', async () => {
    const enregistrer = vi.fn(async (nom: string) => ({
      ok: true,
      chemin: `/Documents/${nom}`,
      message: `Fichier enregistré dans : /Documents/${nom}`,
    }));
    const produire = vi.fn(produireFactice);
    const r = await genererTitrePdf(CERTIFICAT, EDITEUR, {
      images: async () => ({ logo: '<svg/>' }),
      produire,
      enregistrer,
    });
    expect(r).toEqual({
      ok: true,
      chemin: '/Documents/Certificat-KORVAL-CERT-SNT-MODULE1-8009.pdf',
      message: 'Fichier enregistré dans : /Documents/Certificat-KORVAL-CERT-SNT-MODULE1-8009.pdf',
    });
    expect(enregistrer).toHaveBeenCalledWith(
      'Certificat-KORVAL-CERT-SNT-MODULE1-8009.pdf',
      'application/pdf',
      'JVBERi0=',
      false,
    );
    expect(JSON.stringify(produire.mock.calls[0]![0])).toContain('"svg":"<svg/>"');
  });

  it.each([
    [
      'le rédacteur échoue : rien n’est remis',
      async () => Promise.reject(new Error('police absente')),
      true,
      'Erreur export PDF : police absente',
    ],
    ['la remise échoue : son message revient', produireFactice, false, "Échec d'enregistrement Windows : disque plein"],
  ])('%s', async (_cas, produire, sansRemise, message) => {
    const enregistrer = vi.fn(async () => ({ ok: false, message: "Échec d'enregistrement Windows : disque plein" }));
    const r = await genererTitrePdf(DIPLOME, EDITEUR, { produire, enregistrer });
    expect(r).toEqual({ ok: false, message });
    expect(enregistrer).toHaveBeenCalledTimes(sansRemise ? 0 : 1);
  });

  it('des images illisibles laissent leur place vide', async () => {
    const produire = vi.fn(produireFactice);
    const r = await genererTitrePdf(CERTIFICAT, EDITEUR, {
      images: () => Promise.reject(new Error('hors ligne')),
      produire,
      enregistrer: async (nom) => ({ ok: true, chemin: nom, message: `Fichier « ${nom} » téléchargé.` }),
    });
    expect(r.ok).toBe(true);
    expect(JSON.stringify(produire.mock.calls[0]![0])).not.toContain('"svg"');
  });
});
