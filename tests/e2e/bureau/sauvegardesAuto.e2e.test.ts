// The automatic backups' native side in the real desktop window: the page's WebCrypto has
// every primitive a sealed backup uses (ECDH P-256, HKDF, AES-GCM with associated data), and
// the backup commands reach only their own folders through the bridge, a drive that vanished
// giving its message.
import { afterAll, describe, expect, it } from 'vitest';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { arreterEcran, executerDansLaFenetre, nouvelleMaison, PROGRAMME, programmeDisponible } from './programmeBureau';

const DOSSIER = 'KORVAL Santelia Pro - Sauvegardes automatiques';
const NOM = 'snt-auto-1765600000000-0a1b2c3d.korval.json';

afterAll(() => arreterEcran());

describe.skipIf(!programmeDisponible)('sauvegardes automatiques dans la fenêtre de bureau', () => {
  it('scelle avec WebCrypto, écrit et relit dans Documents et sur la clé, refuse le reste', async () => {
    const maison = nouvelleMaison();
    const medias = join(maison.home, 'medias');
    mkdirSync(join(medias, 'CLE_USB'), { recursive: true });
    const { resultat } = await executerDansLaFenetre(
      maison,
      `const s = crypto.subtle;
       const courbe = { name: 'ECDH', namedCurve: 'P-256' };
       const paire = await s.generateKey(courbe, true, ['deriveBits']);
       const eph = await s.generateKey(courbe, true, ['deriveBits']);
       const brute = new Uint8Array(await s.exportKey('raw', paire.publicKey));
       const pkcs8 = await s.exportKey('pkcs8', paire.privateKey);
       const privee = await s.importKey('pkcs8', pkcs8, courbe, false, ['deriveBits']);
       const secret = await s.deriveBits({ name: 'ECDH', public: eph.publicKey }, privee, 256);
       const ikm = await s.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
       const cle = await s.deriveKey({ name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(0), info: brute }, ikm,
         { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
       const iv = crypto.getRandomValues(new Uint8Array(12));
       const aad = new TextEncoder().encode('entete');
       const c = await s.encrypt({ name: 'AES-GCM', iv, additionalData: aad }, cle, new TextEncoder().encode('ABC'));
       const clair = new TextDecoder().decode(await s.decrypt({ name: 'AES-GCM', iv, additionalData: aad }, cle, c));
       const n = window.__KORVAL_NATIF__;
       const essai = (nom, args) => n.invoquer(nom, args).then((v) => v, (e) => 'refus: ' + (e.message || e));
       const supports = JSON.parse(await n.invoquer('lister_supports_amovibles', {}));
       const cleUsb = supports[0].chemin;
       const ecrits = [];
       for (const lieu of ['', cleUsb]) {
         await n.invoquer('ecrire_sauvegarde_auto', { lieu, nomFichier: '${NOM}', contenuBase64: 'QUJD' });
         ecrits.push([await n.invoquer('lire_sauvegarde_auto', { lieu, nomFichier: '${NOM}' }),
           JSON.parse(await n.invoquer('lister_sauvegardes_auto', { lieu }))]);
       }
       return {
         clair, longueur: brute.length, supports: supports.map((x) => x.nom), ecrits,
         traversee: await essai('lire_sauvegarde_auto', { lieu: '', nomFichier: '../../.bashrc' }),
         autreLieu: await essai('ecrire_sauvegarde_auto', { lieu: '/tmp', nomFichier: '${NOM}', contenuBase64: 'QUJD' }),
         absent: await essai('ecrire_sauvegarde_auto', { lieu: cleUsb + '-partie', nomFichier: '${NOM}', contenuBase64: 'QUJD' }),
         supprime: await essai('supprimer_sauvegarde_auto', { lieu: cleUsb, nomFichier: '${NOM}' }),
       };`,
      false,
      PROGRAMME,
      { KORVAL_RACINES_AMOVIBLES: medias },
    );
    const cle = join(medias, 'CLE_USB');
    expect(resultat).toEqual({
      clair: 'ABC',
      longueur: 65,
      supports: ['CLE_USB'],
      ecrits: [
        ['QUJD', [{ nom: NOM, taille: 3 }]],
        ['QUJD', [{ nom: NOM, taille: 3 }]],
      ],
      traversee: 'refus: Nom de sauvegarde refusé : ../../.bashrc',
      autreLieu: 'refus: Support amovible absent : /tmp',
      absent: `refus: Support amovible absent : ${cle}-partie`,
      supprime: null,
    });
    expect(readFileSync(join(maison.home, 'Documents', DOSSIER, NOM), 'utf8')).toBe('ABC');
    expect(readdirSync(join(cle, DOSSIER))).toEqual([]);
    expect(existsSync(join('/tmp', DOSSIER, NOM))).toBe(false);
  });
});
