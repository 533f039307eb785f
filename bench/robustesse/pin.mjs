// Item: PIN guessing against one account, the host's clock moved instead of waiting.
//   A. 6 simulated hours, each minute: an attacker sends wrong PINs, each from a new address,
//      until the host refuses to look (at most 5), then the collaborator's device, which
//      signed in once before the attack (and kept the device credential where the host gives
//      one), sends the right PIN.
//   B. the same attacker alone for one simulated day, one wrong PIN every 10 s, each from a
//      new address: how many guesses the host examined (answered 401, not 429).
//   C. the attacker of A for an hour, then a collaborator on a new phone (never signed in)
//      sends the right PIN each minute while the attacker goes on: simulated minutes until it
//      gets in (at most 24 h); then the same with an invitation code the owner gave for this
//      account.
//   D. an attacker from one address: what the principal shows, and its attempts once the
//      owner blocked that device.
//
//   node bench/robustesse/pin.mjs [--hote BINARY] [--avant OTHER_BINARY]
import { comparer, connecter, Hote, json, PIN_FAUX, SNAPSHOT } from './commun.mjs';

let suivante = 0;
const nouvelleAdresse = () => {
  const n = suivante++;
  return `127.${1 + ((n >> 16) & 0xff)}.${(n >> 8) & 0xff}.${1 + (n & 0x7f)}`;
};
const faux = (h, source) => connecter(h.port, { pin_hash_hex: PIN_FAUX }, source);

/** The attacker's turn: wrong PINs until the host refuses to examine one; how many it examined. */
async function attaque(h) {
  let examines = 0;
  for (let i = 0; i < 5; i++) {
    const c = (await faux(h, nouvelleAdresse())).code;
    if (c !== 401) break;
    examines++;
  }
  return examines;
}

async function verrouillage(binaire) {
  const h = await new Hote(binaire).demarrer();
  const premiere = json((await connecter(h.port, { device_label: 'Téléphone' }, '127.0.0.2')).corps);
  const jeton_appareil = premiere.jeton_appareil ?? '';
  let refuses = 0,
    examines = 0,
    attente = 0,
    attenteMax = 0;
  for (let minute = 0; minute < 360; minute++) {
    examines += await attaque(h);
    const r = await connecter(h.port, { device_label: 'Téléphone', jeton_appareil }, '127.0.0.2');
    if (r.code === 200) attente = 0;
    else {
      refuses++;
      attenteMax = Math.max(attenteMax, ++attente);
    }
    await h.decaler(60_000);
  }
  await h.tuer();
  return `bon PIN refusé ${refuses} fois sur 360 (attente la plus longue : ${attenteMax} min), ${examines} PIN faux examinés`;
}

async function parJour(binaire) {
  const h = await new Hote(binaire).demarrer();
  let examines = 0;
  for (let i = 0; i < 8640; i++) {
    if ((await faux(h, nouvelleAdresse())).code === 401) examines++;
    await h.decaler(10_000);
  }
  await h.tuer();
  return `${examines} PIN faux examinés en un jour (8 640 essais, chacun d’une nouvelle adresse)`;
}

const AVEC_INVITATION = JSON.stringify({
  ...JSON.parse(SNAPSHOT),
  invitations: [{ code: '314159', collaborateur_id: 'c1', identifiant: 'gest', statut: 'active', expire_le_ms: 0 }],
});

async function nouveauTelephone(binaire, invitation) {
  const h = await new Hote(binaire).demarrer({ snapshot: invitation ? AVEC_INVITATION : undefined });
  const corps = { device_label: 'Nouveau téléphone', ...(invitation ? { code_invite: '314159' } : {}) };
  for (let i = 0; i < 60; i++) {
    await attaque(h);
    await h.decaler(60_000);
  }
  let minutes = 0;
  for (; minutes < 1440; minutes++) {
    await attaque(h);
    if ((await connecter(h.port, corps, '127.0.0.3')).code === 200) break;
    await h.decaler(60_000);
  }
  await h.tuer();
  return minutes >= 1440 ? 'jamais entré en 24 h' : `entré après ${minutes} min`;
}

async function blocage(binaire) {
  const h = await new Hote(binaire).demarrer();
  for (let i = 0; i < 4; i++) await faux(h, '127.0.0.9');
  const etat = await h.resultat({ commande: 'etat_serveur_wifi' });
  const vue = (etat.tentatives ?? []).find((t) => t.adresse === '127.0.0.9');
  if (!vue) {
    await h.tuer();
    return 'rien de montré au Propriétaire, aucun blocage possible';
  }
  await h.commande({ commande: 'bloquer_appareil_wifi', cle: vue.cle });
  await h.decaler(3_600_000);
  const codes = {};
  for (let i = 0; i < 10; i++) {
    const c = (await faux(h, '127.0.0.9')).code;
    codes[c] = (codes[c] ?? 0) + 1;
  }
  const juste = (await connecter(h.port, {}, '127.0.0.2')).code;
  await h.tuer();
  return (
    `montré : ${vue.identifiant}, ${vue.appareil}, ${vue.echecs} échecs ; bloqué, ses 10 essais suivants : ` +
    `${Object.entries(codes)
      .map(([c, n]) => `${n}×${c}`)
      .join(', ')} ; un autre appareil avec le bon PIN : ${juste}`
  );
}

await comparer('Devinette de PIN contre un compte (horloge de l’hôte avancée)', [
  ['A. verrouillage : des PIN faux chaque minute pendant 6 h', verrouillage],
  ['B. devinettes examinées par jour, adresses toujours nouvelles', parJour],
  ['C. nouveau téléphone pendant l’attaque de A', (b) => nouveauTelephone(b, false)],
  ['C′. le même avec un code d’invitation du Propriétaire', (b) => nouveauTelephone(b, true)],
  ['D. un appareil qui échoue, vu puis bloqué par le Propriétaire', blocage],
]);
process.exit(0);
