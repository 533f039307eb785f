// Item: sign-ins without end. One device signs in 20 000 times to one account (8 at once);
// printed: the sessions the host holds, its memory, the state folder's size and the slowest
// sign-in of the last thousand. Then the host's clock moves 25 h and a pull comes (as the
// principal pulls every 2 s): the sessions left, and the state folder after that.
//
//   node bench/robustesse/sessions.mjs [--hote BINARY] [--avant OTHER_BINARY] [--connexions 20000]
import { comparer, connecter, Hote, option } from './commun.mjs';

const N = Number(option('--connexions', 20_000));

async function mesure(binaire) {
  const h = await new Hote(binaire).demarrer();
  const memoireAvant = h.memoireMo();
  let suivante = 0,
    plusLente = 0,
    refusees = 0;
  const fil = async () => {
    for (let i = suivante++; i < N; i = suivante++) {
      const t = performance.now();
      if ((await connecter(h.port, { device_label: 'Boucle' })).code !== 200) refusees++;
      if (i >= N - 1000) plusLente = Math.max(plusLente, performance.now() - t);
    }
  };
  await Promise.all(Array.from({ length: 8 }, fil));
  const { sessions } = await h.compteurs();
  const memoire = h.memoireMo() - memoireAvant;
  const taille = h.tailleEtat();
  await h.decaler(25 * 3_600_000);
  await h.tirer();
  await h.decaler(61_000);
  await h.tirer();
  const { sessions: apres } = await h.compteurs();
  const tailleApres = h.tailleEtat();
  await h.tuer();
  const mo = (o) => `${(o / 1e6).toFixed(2)} Mo`;
  return (
    `${sessions} sessions gardées, +${memoire.toFixed(1)} Mo de mémoire, fichier d’état ${mo(taille)}, ` +
    `connexion la plus lente des 1 000 dernières ${plusLente.toFixed(0)} ms${refusees ? `, ${refusees} refusées` : ''}` +
    `\n           25 h plus tard : ${apres} sessions, fichier d’état ${mo(tailleApres)}`
  );
}

await comparer(`${N} connexions au même compte`, [['sessions gardées par l’hôte', mesure]]);
process.exit(0);
