// Item: a pull the principal never stored. Three changes answered 200, then the process that
// holds the host and the principal is killed (-9) at one of two instants, TRIES times each:
//   a. just after the pull's answer came back (the principal had not stored it yet);
//   b. 0–2 ms after the pull command was sent (its answer maybe never left).
// Then the host restarts on the same state folder and is pulled again: a change answered 200
// and found in neither the stored batch (none here) nor the new pull is lost. Finally the
// changes found are confirmed, the host killed and restarted once more: any change handed
// over again after a confirmation that was answered would be applied twice.
//
//   node bench/robustesse/tirage.mjs [--hote BINARY] [--avant OTHER_BINARY] [--essais 10]
import { changement, comparer, connecter, Hote, http, json, option, pause } from './commun.mjs';

const ESSAIS = Number(option('--essais', 10));

async function essai(binaire, instant, n) {
  const h = await new Hote(binaire).demarrer();
  const jeton = json((await connecter(h.port)).corps).token;
  const ops = [`${instant}-${n}-1`, `${instant}-${n}-2`, `${instant}-${n}-3`];
  let acceptes = 0;
  for (const op of ops)
    if ((await http(h.port, 'POST', '/api/wifi/mutate', changement(op), jeton)).code === 200) acceptes++;
  if (instant === 'a') {
    await h.tirer();
  } else {
    h.envoyer({ commande: 'tirer_mutations_wifi' });
    await pause(n % 3);
  }
  await h.tuer();
  const apres = await new Hote(binaire, h.donnees).demarrer();
  const tirage = await apres.tirer();
  const trouves = new Set((tirage.mutations ?? []).map((m) => m.op_uuid));
  const perdus = ops.filter((op) => !trouves.has(op)).length;
  // The principal stores them, confirms, and dies again.
  const confirme = await apres.commande({ commande: 'confirmer_mutations_wifi', curseur: tirage.curseur ?? '' });
  await apres.tuer();
  const encore = await new Hote(binaire, h.donnees).demarrer();
  const rendus = ((await encore.tirer()).mutations ?? []).filter((m) => trouves.has(m.op_uuid)).length;
  await encore.tuer();
  return { acceptes, perdus, rendus: confirme.ok ? rendus : 0 };
}

async function mesure(binaire, instant) {
  let acceptes = 0,
    perdus = 0,
    rendus = 0,
    essaisPerdants = 0;
  for (let n = 0; n < ESSAIS; n++) {
    const r = await essai(binaire, instant, n);
    acceptes += r.acceptes;
    perdus += r.perdus;
    rendus += r.rendus;
    if (r.perdus > 0) essaisPerdants++;
  }
  return `${perdus} changements perdus sur ${acceptes} acceptés (${essaisPerdants} essais sur ${ESSAIS} ont perdu) ; ${rendus} rendus de nouveau après une confirmation`;
}

await comparer('Tirage non stocké par l’appareil principal, kill -9', [
  ['a. kill juste après la réponse du tirage', (b) => mesure(b, 'a')],
  ['b. kill 0–2 ms après l’envoi du tirage', (b) => mesure(b, 'b')],
]);
process.exit(0);
