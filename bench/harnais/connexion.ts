// A phone's sign-in costs two PBKDF2 derivations of 600 000 iterations (PIN, then password
// check on first access): timed on each path the page can take.
import { pbkdf2JavaScript, pbkdf2Logiciel, pbkdf2WebCrypto } from '../../client/platform/crypto';

const SEL = 'a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5';
const CHEMINS = { javascript: pbkdf2JavaScript, webassembly: pbkdf2Logiciel, webcrypto: pbkdf2WebCrypto };

const banc = {
  async connexion(chemin: keyof typeof CHEMINS, iterations: number) {
    const deriver = CHEMINS[chemin];
    const t0 = performance.now();
    const a = await deriver('1234', SEL, iterations);
    const b = await deriver('motdepasse', SEL, iterations);
    return { ms: performance.now() - t0, empreintes: `${a}/${b}` };
  },
};

(window as unknown as { korvalConnexion: typeof banc }).korvalConnexion = banc;
document.body.dataset.pret = '1';
