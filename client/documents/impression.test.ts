// The print page: escaped texts, cell styles, fixed footer; printing through a hidden frame
// with its fallbacks to the application window.
import { describe, expect, it } from 'vitest';
import { imprimerDansLaFenetre, MSG_IMPRESSION_ANNULEE, MSG_IMPRESSION_SANS_DIALOGUE } from './impressionFenetre';
import { moduleParId } from '../model/catalogue';
import { definirCellule, reglagesParDefaut } from './alignement';
import { construireDocumentModule } from './documentA4';
import {
  construirePageImpression,
  imprimerDocument,
  messageImpression,
  srcImage,
  type EnvironnementImpression,
} from './impression';
import { structureTest } from './pdfDeTest';

const caisse = moduleParId('module5');
const fiches = [
  { id: 'a', numero_recu: 'R<1>', patient_nom: 'Tom & "Jerry"', montant_total: 100, statut: 'Payée' },
  { id: 'b', numero_recu: 'R2', patient_nom: '<script>alert(1)</script>', montant_total: 50, statut: 'Payée' },
];
const structure = structureTest({
  nomOrganisme: 'Santé & Co <Pointe-Noire>',
  mentionsDroite: 'Ligne 1\nLigne <2>',
  villeSignature: '',
});

describe('page d’impression', () => {
  const reglages = definirCellule({ ...reglagesParDefaut(), densiteGlobale: 'confort' }, 'b', 'patient_nom', {
    h: 'right',
    v: 'bottom',
    pad: 'compact',
  });
  const doc = construireDocumentModule(
    { module: caisse, structure, reglages, dateDocument: '13/12/2026' },
    fiches,
    'État <caisse> & co',
    'landscape',
    'liste',
  );
  const page = construirePageImpression(doc);

  it('« < », « & » et les guillemets sont échappés partout ; rien n’ouvre de balise', () => {
    expect(page).toContain('<title>État &lt;caisse&gt; &amp; co</title>');
    expect(page).toContain('Santé &amp; Co &lt;Pointe-Noire&gt;');
    expect(page).toContain('Tom &amp; &quot;Jerry&quot;');
    expect(page).toContain('&lt;script&gt;alert(1)&lt;/script&gt;');
    expect(page).toContain('R&lt;1&gt;');
    expect(page).toContain('Ligne 1<br />Ligne &lt;2&gt;<br />Date : 13/12/2026');
    expect(page).not.toMatch(/<script/);
  });

  it('A4 paysage 10 mm, styles de cellule, totaux, signature sans ville, pied « Page 1 / 1 »', () => {
    expect(page).toContain('@page { size: A4 landscape; margin: 10mm; }');
    expect(page).toContain(
      '<td style="text-align:right;vertical-align:bottom;padding:6px 9px;white-space:nowrap">&lt;script&gt;',
    );
    expect(page).toContain('<td style="text-align:left;vertical-align:middle;padding:14px 16px">Tom');
    expect(page).toContain(
      '<tr class="tot"><td style="text-align:center;vertical-align:middle;padding:14px 16px;white-space:nowrap"><b>TOTAL (2)</b>',
    );
    expect(page).toContain('Fait à ________, le 13/12/2026');
    expect(page).toContain('Signature et cachet');
    expect(page).toContain('A4 Paysage · Page 1 / 1');
    expect(page).toContain('lang="fr"');
  });

  it('les images ne passent que comme data URL d’image', () => {
    expect(srcImage('data:image/png;base64,iVBORw0KGgo=')).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(srcImage('data:image/png;base64,x" onerror="alert(1)')).toBeNull();
    expect(srcImage('javascript:alert(1)')).toBeNull();
    const avecLogo = construirePageImpression({
      ...doc,
      structure: { ...structure, afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA' },
    });
    expect(avecLogo).toContain('<img class="logo" src="data:image/png;base64,AAAA" alt="Logo" />');
    const sansDrapeau = construirePageImpression({
      ...doc,
      structure: { ...structure, afficherLogo: false, logoDataUrl: 'data:image/png;base64,AAAA' },
    });
    expect(sansDrapeau).not.toContain('class="logo"');
  });
});

function environnement(options: { sansDocument?: boolean; printEchoue?: boolean } = {}) {
  const journal: string[] = [];
  const minuteries: [number, () => void][] = [];
  const ecrit: string[] = [];
  const cadre = {
    style: {},
    tabIndex: 0,
    setAttribute: () => {},
    remove: () => journal.push('retiré'),
    contentDocument: options.sansDocument
      ? null
      : { open: () => {}, write: (t: string) => ecrit.push(t), close: () => {} },
    contentWindow: {
      focus: () => {},
      print: () => {
        if (options.printEchoue) throw new Error('refusé');
        journal.push('cadre imprimé');
      },
    },
  };
  const env: EnvironnementImpression = {
    document: {
      createElement: () => cadre,
      body: { appendChild: () => journal.push('ajouté') },
    } as unknown as Document,
    imprimerFenetre: () => journal.push('fenêtre imprimée'),
    attendre: (ms, action) => void minuteries.push([ms, action]),
  };
  const avancer = () => {
    while (minuteries.length) minuteries.shift()![1]();
  };
  return { env, journal, minuteries, ecrit, avancer };
}

describe('imprimerDocument', () => {
  const doc = construireDocumentModule(
    { module: caisse, structure, dateDocument: '13/12/2026' },
    fiches,
    'T',
    'portrait',
    'liste',
  );

  it('cadre caché, impression 180 ms plus tard, cadre retiré 3 s après', () => {
    const e = environnement();
    expect(imprimerDocument(doc, e.env)).toEqual({
      ok: true,
      message: "Aperçu d'impression A4 envoyé vers l'imprimante.",
    });
    expect(e.ecrit[0]).toContain('<!doctype html>');
    expect(e.minuteries.map(([ms]) => ms)).toEqual([180]);
    e.minuteries.shift()![1]();
    expect(e.minuteries.map(([ms]) => ms)).toEqual([3000]);
    e.avancer();
    expect(e.journal).toEqual(['ajouté', 'cadre imprimé', 'retiré']);
  });

  it('cadre sans document : fenêtre de l’application ; impression du cadre refusée : fenêtre aussi', () => {
    const a = environnement({ sansDocument: true });
    expect(imprimerDocument(doc, a.env).message).toBe("Fenêtre d'impression ouverte.");
    expect(a.journal).toEqual(['ajouté', 'retiré', 'fenêtre imprimée']);
    const b = environnement({ printEchoue: true });
    imprimerDocument(doc, b.env);
    b.avancer();
    expect(b.journal).toEqual(['ajouté', 'fenêtre imprimée', 'retiré']);
  });

  it.each([
    [{ ok: true, message: 'Envoyé.' }, undefined, 'Envoyé. (Portrait (A4 vertical))'],
    [{ ok: true, message: '' }, undefined, 'Impression prête (Portrait (A4 vertical)).'],
    [{ ok: false, message: '' }, undefined, 'Impression impossible.'],
    [null, new Error('cadre'), 'Erreur impression : cadre'],
  ])('message %j', (r, err, attendu) => expect(messageImpression(r, 'Portrait (A4 vertical)', err)).toBe(attendu));
});

describe('impression par la fenêtre de bureau', () => {
  const doc = construireDocumentModule(
    { module: caisse, structure, dateDocument: '13/12/2026' },
    fiches,
    'T',
    'portrait',
    'liste',
  );

  // "Sent to the printer" only on the window's word that its dialog printed.
  it.each([
    ['imprimer', true, "Aperçu d'impression A4 envoyé vers l'imprimante."],
    ['annuler', true, MSG_IMPRESSION_ANNULEE],
    ['erreur: pas d’imprimante', false, 'Erreur impression : pas d’imprimante'],
    ['sans-reponse', false, MSG_IMPRESSION_SANS_DIALOGUE],
  ])('réponse %j → message', async (reponse, ok, message) => {
    const journal: string[] = [];
    const r = await imprimerDansLaFenetre(
      doc,
      async () => (journal.push('dialogue'), reponse),
      (page) => {
        journal.push(page.startsWith('<!doctype html>') ? 'zone posée' : 'page inattendue');
        return () => journal.push('zone retirée');
      },
    );
    expect(r).toEqual({ ok, message });
    expect(journal).toEqual(['zone posée', 'dialogue', 'zone retirée']);
  });
});
