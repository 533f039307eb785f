// Harness of the monthly report benchmark: a clinic of 20 000 records written into the real
// store, then the report of one month read and computed as the screen does it (in slices),
// with the longest main-thread task and the longest gap of a 4 ms probe timer measured
// meanwhile; then the same computation in one block, and the report's PDF.
import { MODULES } from '../../client/model/catalogue';
import { ecrireFichesTelles, STRUCTURE_DEFAUT } from '../../client/store';
import { cederLaMain } from '../../client/platform/ordonnancement';
import { genererPdfDefinition } from '../../client/documents/pdf';
import { calculerRapportParTranches } from '../../client/documents/rapportCalcul';
import { lireDonneesRapport } from '../../client/documents/rapportExports';
import { calculerRapportMensuel } from '../../client/documents/rapportMensuel';
import { definitionPdfRapport } from '../../client/documents/rapportSorties';
import { genererFiches } from '../fixtures';

// Shares of a practice's tables: many consultations, fewer files, a small stock.
const PARTS = [0.15, 0.45, 0.2, 0.025, 0.175];
const MOIS = { annee: 2024, mois: 6 };

function mesurer() {
  let pireTache = 0;
  let pireEcart = 0;
  let dernier = performance.now();
  const observateur = new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) pireTache = Math.max(pireTache, e.duration);
  });
  observateur.observe({ type: 'longtask', buffered: false });
  const sonde = setInterval(() => {
    const t = performance.now();
    pireEcart = Math.max(pireEcart, t - dernier);
    dernier = t;
  }, 4);
  return () => {
    clearInterval(sonde);
    observateur.disconnect();
    return { pireTache, pireEcart };
  };
}

async function executer(total: number) {
  let ecrites = 0;
  for (const [i, m] of MODULES.entries()) {
    const n = Math.round(total * PARTS[i]!);
    await ecrireFichesTelles(m.table, genererFiches(m, n, 7 + i), true);
    ecrites += n;
  }
  const finLecture = mesurer();
  const t0 = performance.now();
  const lecture = await lireDonneesRapport();
  if (!lecture.ok) throw new Error(lecture.message);
  const t1 = performance.now();
  await new Promise((ok) => setTimeout(ok, 60));
  const mesuresLecture = finLecture();
  const finCalcul = mesurer();
  const t1b = performance.now();
  let etapes = 0;
  const rapport = await calculerRapportParTranches(lecture.donnees, MOIS, '13/12/2026', {
    ceder: cederLaMain,
    progression: () => etapes++,
  });
  const t2 = performance.now();
  await new Promise((ok) => setTimeout(ok, 60));
  const mesures = finCalcul();
  const t3 = performance.now();
  calculerRapportMensuel(lecture.donnees, MOIS, '13/12/2026');
  const bloc = performance.now() - t3;
  const t4 = performance.now();
  const pdf = await genererPdfDefinition(() => definitionPdfRapport(rapport, STRUCTURE_DEFAUT, '13/12/2026'));
  const dureePdf = performance.now() - t4;
  return {
    ecrites,
    lecture: t1 - t0,
    calcul: t2 - t1b,
    lecturePireTache: mesuresLecture.pireTache,
    lecturePireEcart: mesuresLecture.pireEcart,
    etapes,
    bloc,
    ...mesures,
    consultations: rapport.consultations.total,
    pdf: dureePdf,
    pdfOk: pdf.ok,
  };
}

(window as unknown as { korvalRapport: unknown }).korvalRapport = { executer };
document.body.dataset.pret = '1';
