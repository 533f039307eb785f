// Sums the outcome of every suite into the one closing line "N passed, N failed".
// A suite that left no readable report counts as one failure: silence is not success.
import { readFileSync } from 'node:fs';

let reussis = 0;
let echoues = 0;
for (const fichier of process.argv.slice(2)) {
  let texte;
  try {
    texte = readFileSync(fichier, 'utf8');
  } catch {
    console.error(`Rapport absent : ${fichier}`);
    echoues += 1;
    continue;
  }
  if (fichier.endsWith('.json')) {
    try {
      const rapport = JSON.parse(texte);
      reussis += rapport.numPassedTests ?? 0;
      echoues += (rapport.numFailedTests ?? 0) + (rapport.success === false && !rapport.numFailedTests ? 1 : 0);
    } catch {
      console.error(`Rapport illisible : ${fichier}`);
      echoues += 1;
    }
    continue;
  }
  const ligne = texte.match(/(\d+)% tests passed, (\d+) tests failed out of (\d+)/);
  if (ligne) {
    const total = Number(ligne[3]);
    const rates = Number(ligne[2]);
    reussis += total - rates;
    echoues += rates;
  } else if (!/No tests were found/.test(texte)) {
    console.error(`Résumé CTest introuvable : ${fichier}`);
    echoues += 1;
  }
}
console.log(`${reussis} passed, ${echoues} failed`);
process.exit(echoues === 0 ? 0 : 1);
