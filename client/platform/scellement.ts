// Sealing a file key to a public key (ECDH P-256, HKDF-SHA-256, AES-256-GCM), with the
// platform's WebCrypto only: P-256 is in every WebCrypto the desktop window runs (WebKitGTK,
// Edge) and in Node's crypto, which can therefore open a sealed file on its own. Nothing here
// has a JavaScript fallback: sealed backups exist only where WebCrypto does.

const courbe = { name: 'ECDH', namedCurve: 'P-256' } as const;
const tampon = (o: Uint8Array): Uint8Array<ArrayBuffer> => new Uint8Array(o);

function subtil(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error('WebCrypto indisponible : les sauvegardes scellées demandent l’application de bureau.');
  return s;
}

export const scellementDisponible = (): boolean => Boolean(globalThis.crypto?.subtle);

/** A new key pair: the public key raw (65 bytes, uncompressed point), the private key PKCS#8. */
export async function genererPaireScellement(): Promise<{ publique: Uint8Array; privee: Uint8Array }> {
  const s = subtil();
  const paire = (await s.generateKey(courbe, true, ['deriveBits'])) as CryptoKeyPair;
  return {
    publique: new Uint8Array(await s.exportKey('raw', paire.publicKey)),
    privee: new Uint8Array(await s.exportKey('pkcs8', paire.privateKey)),
  };
}

/** The AES-256 key that wraps the file key: HKDF-SHA-256 over the ECDH secret, no salt, the
 *  info being `info` followed by the ephemeral and the recipient's public keys (both bound). */
async function cleEnveloppe(
  secret: ArrayBuffer,
  info: Uint8Array,
  ephemere: Uint8Array,
  publique: Uint8Array,
  usage: 'encrypt' | 'decrypt',
): Promise<CryptoKey> {
  const s = subtil();
  const ikm = await s.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
  const infoComplete = new Uint8Array(info.length + ephemere.length + publique.length);
  infoComplete.set(info, 0);
  infoComplete.set(ephemere, info.length);
  infoComplete.set(publique, info.length + ephemere.length);
  return s.deriveKey(
    { name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(0), info: infoComplete },
    ikm,
    { name: 'AES-GCM', length: 256 },
    false,
    [usage],
  );
}

export interface CleScellee {
  ephemere: Uint8Array; // 65 bytes
  iv: Uint8Array; // 12 bytes
  scellee: Uint8Array; // file key + tag, 48 bytes
}

/** Seals `cle` (the file key) to the public key with a fresh ephemeral key pair. */
export async function scellerCle(publique: Uint8Array, cle: Uint8Array, info: Uint8Array): Promise<CleScellee> {
  const s = subtil();
  const destinataire = await s.importKey('raw', tampon(publique), courbe, false, []);
  const eph = (await s.generateKey(courbe, true, ['deriveBits'])) as CryptoKeyPair;
  const ephemere = new Uint8Array(await s.exportKey('raw', eph.publicKey));
  const secret = await s.deriveBits({ name: 'ECDH', public: destinataire }, eph.privateKey, 256);
  const enveloppe = await cleEnveloppe(secret, info, ephemere, publique, 'encrypt');
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(12));
  const scellee = new Uint8Array(await s.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, enveloppe, tampon(cle)));
  return { ephemere, iv, scellee };
}

/** Inverse of scellerCle with the PKCS#8 private key. Rejects on any mismatch (tag). */
export async function descellerCle(
  privee: Uint8Array,
  publique: Uint8Array,
  c: CleScellee,
  info: Uint8Array,
): Promise<Uint8Array> {
  const s = subtil();
  const cle = await s.importKey('pkcs8', tampon(privee), courbe, false, ['deriveBits']);
  const ephemere = await s.importKey('raw', tampon(c.ephemere), courbe, false, []);
  const secret = await s.deriveBits({ name: 'ECDH', public: ephemere }, cle, 256);
  const enveloppe = await cleEnveloppe(secret, info, c.ephemere, publique, 'decrypt');
  return new Uint8Array(
    await s.decrypt({ name: 'AES-GCM', iv: tampon(c.iv), tagLength: 128 }, enveloppe, tampon(c.scellee)),
  );
}

/** AES-256-GCM with associated data (the sealed file binds its header this way). */
export async function aesGcmAvecEntete(
  sens: 'chiffrer' | 'dechiffrer',
  cle: Uint8Array,
  iv: Uint8Array,
  donnees: Uint8Array,
  entete: Uint8Array,
): Promise<Uint8Array> {
  const s = subtil();
  const k = await s.importKey('raw', tampon(cle), 'AES-GCM', false, [sens === 'chiffrer' ? 'encrypt' : 'decrypt']);
  const params = { name: 'AES-GCM', iv: tampon(iv), additionalData: tampon(entete), tagLength: 128 };
  const sortie =
    sens === 'chiffrer' ? await s.encrypt(params, k, tampon(donnees)) : await s.decrypt(params, k, tampon(donnees));
  return new Uint8Array(sortie);
}

/** SHA-256 of bytes through WebCrypto (off the page's thread for large inputs). */
export async function empreinteSha256(octets: Uint8Array): Promise<Uint8Array> {
  return new Uint8Array(await subtil().digest('SHA-256', tampon(octets)));
}
