// Item: the salt route as an oracle of which identifiers exist. One address asks for 10 000
// unknown identifiers as fast as it can, then for a real one; then, the host's clock moved so
// that any limit has passed, an unknown identifier (twice) and a real account without
// password nor first access are compared as an outsider sees them.
//
//   node bench/robustesse/sel.mjs [--hote BINARY] [--avant OTHER_BINARY]
import { comparer, Hote, http, json } from './commun.mjs';

const sel = (h, id, source = '127.0.0.5') => http(h.port, 'GET', `/api/wifi/salt?identifiant=${id}`, '', '', source);
const forme = (r) => {
  const c = json(r.corps);
  return `${r.code} ${Object.keys(c)
    .sort()
    .map((k) => `${k}:${k === 'sel_hex' ? `hex${String(c[k]).length}` : JSON.stringify(c[k])}`)
    .join(',')}`;
};

async function oracle(binaire) {
  const h = await new Hote(binaire).demarrer();
  const codes = {};
  const debut = performance.now();
  for (let i = 0; i < 10_000; i++) {
    const c = (await sel(h, `inconnu${i}`)).code;
    codes[c] = (codes[c] ?? 0) + 1;
  }
  const duree = (performance.now() - debut) / 1000;
  const reel = (await sel(h, 'gest')).code;
  await h.tuer();
  const repartition = Object.entries(codes)
    .map(([c, n]) => `${n}×${c}`)
    .join(', ');
  return `10 000 inconnus : ${repartition} en ${duree.toFixed(1)} s ; puis le compte réel : ${reel}`;
}

async function comparaison(binaire) {
  const h = await new Hote(binaire).demarrer();
  const a = await sel(h, 'inconnu.x');
  await h.decaler(600_000);
  const b = await sel(h, 'inconnu.x');
  await h.decaler(600_000);
  const reel = await sel(h, 'gest');
  await h.tuer();
  const stable = json(a.corps).sel_hex !== undefined && json(a.corps).sel_hex === json(b.corps).sel_hex;
  return (
    `inconnu « ${forme(a)} » / réel « ${forme(reel)} » : ${forme(a) === forme(reel) ? 'indiscernables' : 'DISCERNABLES'}` +
    ` ; sel de l’inconnu ${stable ? 'stable' : 'absent ou changeant'}`
  );
}

await comparer('Route du sel', [
  ['10 000 identifiants inconnus depuis une adresse', oracle],
  ['réponse pour un inconnu et pour un compte réel', comparaison],
]);
process.exit(0);
