// Item: a disk that refuses writes. The host runs with a file-size limit (RLIMIT_FSIZE,
// SIGXFSZ ignored, so a write past it fails with EFBIG as on a full disk) that its state
// file reaches after a few dozen changes; one device sends 200 changes. Then the host is
// killed (-9) and restarted without the limit on the same folder: a change answered 200 and
// not pulled after the restart was answered "kept" without being on disk.
//
//   node bench/robustesse/disque.mjs [--hote BINARY] [--avant OTHER_BINARY] [--limite 16384]
import { changement, comparer, connecter, Hote, http, json, option } from './commun.mjs';

const LIMITE = Number(option('--limite', 16384));
const N = 200;

async function mesure(binaire) {
  const h = new Hote(binaire);
  await h.demarrer({ prefixe: ['sh', '-c', `trap '' XFSZ; exec prlimit --fsize=${LIMITE} -- "$0"`] });
  const jeton = json((await connecter(h.port)).corps).token;
  const codes = {};
  const acceptes = [];
  let message = '';
  for (let n = 0; n < N; n++) {
    const r = await http(h.port, 'POST', '/api/wifi/mutate', changement(`d-${n}`), jeton);
    codes[r.code] = (codes[r.code] ?? 0) + 1;
    if (r.code === 200) acceptes.push(`d-${n}`);
    else message ||= json(r.corps).erreur ?? '';
  }
  const etat = await h.resultat({ commande: 'etat_serveur_wifi' });
  await h.tuer();
  const apres = await new Hote(binaire, h.donnees).demarrer();
  const trouves = new Set(((await apres.tirer()).mutations ?? []).map((m) => m.op_uuid));
  await apres.tuer();
  const perdus = acceptes.filter((op) => !trouves.has(op)).length;
  const repartition = Object.entries(codes)
    .map(([c, n]) => `${n}×${c}`)
    .join(', ');
  return (
    `${repartition} ; ${perdus} des ${acceptes.length} réponses 200 perdues après kill -9 ; ` +
    `hôte « écriture impossible » : ${etat.ecriture_impossible === true ? 'oui' : 'non signalé'}` +
    (message ? `\n           message : « ${message} »` : '')
  );
}

await comparer(`Disque qui refuse les écritures (fichiers limités à ${LIMITE} octets), ${N} changements`, [
  ['changements répondus 200 sans être sur le disque', mesure],
]);
process.exit(0);
