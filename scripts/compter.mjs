// Sums the outcome of every suite into the one closing line "N passed, N failed".
// A suite that left no readable report counts as one failure: silence is not success.
// Reports: Vitest JSON (*.json), a GoogleTest XML report (*.xml, the test programs run
// under wine), a CTest log, or the checks list (*.txt: one "réussi: name" or
// "échoué: name" per line, each check counting as one). Skipped tests count neither way.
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
  if (fichier.endsWith('.txt')) {
    const lignes = texte.split('\n').filter((l) => l.trim());
    for (const ligne of lignes) {
      if (ligne.startsWith('réussi:')) reussis += 1;
      else {
        if (ligne.startsWith('échoué:')) console.error(`Vérification échouée : ${ligne.slice(7).trim()}`);
        else console.error(`Ligne de vérification illisible : ${ligne}`);
        echoues += 1;
      }
    }
    if (!lignes.length) {
      console.error(`Aucune vérification dans ${fichier}`);
      echoues += 1;
    }
    continue;
  }
  if (fichier.endsWith('.xml')) {
    // The root <testsuites> element carries the program's totals.
    const racine = texte.match(/<testsuites\b[^>]*>/);
    const attribut = (nom) => Number(racine?.[0].match(new RegExp(`\\s${nom}="(\\d+)"`))?.[1] ?? 0);
    if (!racine) {
      console.error(`Rapport illisible : ${fichier}`);
      echoues += 1;
      continue;
    }
    const sautes = (texte.match(/\sresult="skipped"/g) ?? []).length;
    const rates = attribut('failures') + attribut('errors');
    reussis += attribut('tests') - attribut('disabled') - sautes - rates;
    echoues += rates;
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
