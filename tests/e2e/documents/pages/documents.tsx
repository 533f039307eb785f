// A page that shows the A4 viewer alone over generated records, and exposes the document
// operations (PDF, print page, CSV import into the real store) to browser scenarios and to
// the benchmark. Query: module, n, orientation, type ("liste" or "fiche").
import { render } from 'preact';
import { useState } from 'preact/hooks';
import { construireDocumentModule, type DocumentA4 } from '../../../../client/documents/documentA4';
import { importerCsv, texteCsv } from '../../../../client/documents/csv';
import { construirePageImpression } from '../../../../client/documents/impression';
import { ecrivainCharge, genererPdfBase64 } from '../../../../client/documents/pdf';
import type { Orientation } from '../../../../client/documents/orientation';
import { moduleParId } from '../../../../client/model/catalogue';
import type { Fiche } from '../../../../client/model/types';
import { enregistrerFiche, lireFiches, STRUCTURE_DEFAUT } from '../../../../client/store';
import { ProgressionImport } from '../../../../client/ui/documents/ProgressionImport';
import { VisualiseurA4 } from '../../../../client/ui/documents/VisualiseurA4';
import '../../../../client/ui/styles/jetons.css';
import '../../../../client/ui/styles/composants.css';

const params = new URLSearchParams(location.search);
const module = moduleParId(params.get('module') ?? 'module5');
const n = Number(params.get('n') ?? '17');
const type = (params.get('type') ?? 'liste') as 'liste' | 'fiche';
const structure = {
  ...STRUCTURE_DEFAUT,
  niveaux: [],
  nomOrganisme: 'Cabinet Médical Espoir & Fils',
  signataireNom: 'Dr Awa Diallo',
  villeSignature: 'Pointe-Noire',
};

export function fiches(nombre: number, m = module): Fiche[] {
  return Array.from({ length: nombre }, (_, i) => {
    const f: Fiche = { id: `id-${String(i).padStart(5, '0')}` };
    for (const c of m.champs) {
      if (c.type === 'montant' || c.type === 'entier') f[c.cle] = 1000 * (i + 1);
      else if (c.type === 'date') f[c.cle] = '13/12/2026';
      else if (c.options) f[c.cle] = c.options[i % c.options.length];
      else if (c.type !== 'calcule') f[c.cle] = `${c.libelle} n° ${i + 1} <&>`;
    }
    for (const c of m.champs) if (c.calcule) f[c.cle] = c.calcule(f);
    return f;
  });
}

const doc = (liste: Fiche[], orientation: Orientation, t = type): DocumentA4 =>
  construireDocumentModule(
    { module, structure, dateDocument: '13/12/2026' },
    liste,
    t === 'fiche' ? module.objetCentral : `État — ${module.nom}`,
    orientation,
    t,
  );

function Harnais() {
  const [orientation, setOrientation] = useState<Orientation>((params.get('orientation') as Orientation) ?? 'portrait');
  const [ouvert, setOuvert] = useState(true);
  const [progres, setProgres] = useState<[number, number] | null>(null);
  (window as unknown as { korvalProgres: typeof setProgres }).korvalProgres = setProgres;
  const liste = fiches(type === 'fiche' ? 1 : n);
  const d = doc(liste, orientation);
  return (
    <>
      {progres && <ProgressionImport faits={progres[0]} total={progres[1]} />}
      {ouvert && (
        <VisualiseurA4
          document={d}
          typeDocument={type}
          genererPdfBase64={() => genererPdfBase64(d)}
          nomFichierPdf={`${module.id}-${orientation}.pdf`}
          onChangerOrientation={setOrientation}
          onImprimer={() => {}}
          onTelechargerPdf={() => {}}
          onFermer={() => setOuvert(false)}
          statutOperation={null}
        />
      )}
    </>
  );
}

const temps = async (action: () => Promise<unknown>) => {
  const t0 = performance.now();
  await action();
  return performance.now() - t0;
};

const api = {
  ecrivainCharge,
  /** Time to produce one PDF (ms) and its size in base64 characters. */
  async pdf(nombre: number, orientation: Orientation, t: 'liste' | 'fiche') {
    let taille = 0;
    const ms = await temps(async () => {
      const r = await genererPdfBase64(doc(fiches(t === 'fiche' ? 1 : nombre), orientation, t));
      if (!r.ok) throw new Error(r.erreur);
      taille = r.base64.length;
    });
    return { ms, taille };
  },
  pageImpression: (orientation: Orientation) => construirePageImpression(doc(fiches(3), orientation, 'liste')),
  /** Imports `nombre` rows into the real store, counting animation frames meanwhile. */
  async importer(nombre: number) {
    const texte = texteCsv(module, fiches(nombre));
    const vus: number[] = [];
    let images = 0;
    let actif = true;
    const compter = () => {
      images++;
      if (actif) requestAnimationFrame(compter);
    };
    requestAnimationFrame(compter);
    // What the progress line actually showed on screen while the rows were being saved.
    const affiches = new Set<string>();
    const observateur = new MutationObserver(() => {
      const t = document.querySelector('.korval-progression-import span')?.textContent;
      if (t) affiches.add(t);
    });
    observateur.observe(document.body, { subtree: true, childList: true, characterData: true });
    const setProgres = (window as unknown as { korvalProgres: (p: [number, number]) => void }).korvalProgres;
    const r = await importerCsv(module, new Blob([texte]), {
      peutEcrire: true,
      enregistrer: async (f) => !!(await enregistrerFiche(module.table, f, 'banc')).id,
      progression: (faits, total) => {
        setProgres([faits, total]);
        vus.push(faits);
      },
    });
    actif = false;
    observateur.disconnect();
    return {
      ...r,
      images,
      vus: vus.length,
      stockees: (await lireFiches(module.table)).length,
      affiches: [...affiches],
    };
  },
};
(window as unknown as { korvalDocs: typeof api }).korvalDocs = api;

render(<Harnais />, document.getElementById('app')!);
document.body.dataset.pret = '1';
