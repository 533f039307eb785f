/* PBKDF2-HMAC-SHA-256, one 32-byte block, for pages without WebCrypto (phones on plain http).
 * The page writes the secret then the salt into `tampon()`, calls `preparer`, then `iterer` in
 * slices so that it can hand the event loop back between them, and reads `resultat()`.
 * No libc, no allocation: the whole state is static, one derivation at a time. */
#include <stdint.h>

typedef uint32_t u32;
typedef uint8_t u8;

#define TAILLE_TAMPON 8192

static u8 entree[TAILLE_TAMPON];
static u8 sortie[32];
static u32 etat_interne[8], etat_externe[8]; /* the key's ipad and opad blocks, compressed once */
static u32 u[8], t[8];                       /* U_i and the running XOR of the U_i */

static const u32 K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

static const u32 IV[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

static inline u32 rotr(u32 x, int n) { return (x >> n) | (x << (32 - n)); }

/* One SHA-256 compression over sixteen big-endian words already decoded. Unrolled, with the
 * message schedule in a rolling window of sixteen words: WebAssembly keeps them in locals
 * instead of the linear memory a 64-word array would need, which is what makes it fast. */
#define S0(x) (rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22))
#define S1(x) (rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25))
#define s0(x) (rotr(x, 7) ^ rotr(x, 18) ^ ((x) >> 3))
#define s1(x) (rotr(x, 17) ^ rotr(x, 19) ^ ((x) >> 10))
#define TOUR(a, b, c, d, e, f, g, h, k, w)                                                      \
  do {                                                                                       \
    u32 t1 = h + S1(e) + ((e & f) ^ (~e & g)) + k + w;                                       \
    d += t1;                                                                                 \
    h = t1 + S0(a) + ((a & b) ^ (a & c) ^ (b & c));                                          \
  } while (0)
#define HUIT(i, W0, W1, W2, W3, W4, W5, W6, W7)                                                 \
  TOUR(a, b, c, d, e, f, g, h, K[i], W0); TOUR(h, a, b, c, d, e, f, g, K[i + 1], W1);          \
  TOUR(g, h, a, b, c, d, e, f, K[i + 2], W2); TOUR(f, g, h, a, b, c, d, e, K[i + 3], W3);      \
  TOUR(e, f, g, h, a, b, c, d, K[i + 4], W4); TOUR(d, e, f, g, h, a, b, c, K[i + 5], W5);      \
  TOUR(c, d, e, f, g, h, a, b, K[i + 6], W6); TOUR(b, c, d, e, f, g, h, a, K[i + 7], W7)
#define ETENDRE()                                                                              \
  w0 += s1(w14) + w9 + s0(w1); w1 += s1(w15) + w10 + s0(w2); w2 += s1(w0) + w11 + s0(w3);      \
  w3 += s1(w1) + w12 + s0(w4); w4 += s1(w2) + w13 + s0(w5); w5 += s1(w3) + w14 + s0(w6);       \
  w6 += s1(w4) + w15 + s0(w7); w7 += s1(w5) + w0 + s0(w8); w8 += s1(w6) + w1 + s0(w9);         \
  w9 += s1(w7) + w2 + s0(w10); w10 += s1(w8) + w3 + s0(w11); w11 += s1(w9) + w4 + s0(w12);     \
  w12 += s1(w10) + w5 + s0(w13); w13 += s1(w11) + w6 + s0(w14); w14 += s1(w12) + w7 + s0(w15); \
  w15 += s1(w13) + w8 + s0(w0)

static void compresser(u32 hs[8], const u32 bloc[16]) {
  u32 w0 = bloc[0], w1 = bloc[1], w2 = bloc[2], w3 = bloc[3], w4 = bloc[4], w5 = bloc[5];
  u32 w6 = bloc[6], w7 = bloc[7], w8 = bloc[8], w9 = bloc[9], w10 = bloc[10], w11 = bloc[11];
  u32 w12 = bloc[12], w13 = bloc[13], w14 = bloc[14], w15 = bloc[15];
  u32 a = hs[0], b = hs[1], c = hs[2], d = hs[3], e = hs[4], f = hs[5], g = hs[6], h = hs[7];
  for (int i = 0; i < 64; i += 16) {
    if (i) { ETENDRE(); }
    HUIT(i, w0, w1, w2, w3, w4, w5, w6, w7);
    HUIT(i + 8, w8, w9, w10, w11, w12, w13, w14, w15);
  }
  hs[0] += a; hs[1] += b; hs[2] += c; hs[3] += d; hs[4] += e; hs[5] += f; hs[6] += g; hs[7] += h;
}

static void compresser_octets(u32 h[8], const u8 *p) {
  u32 bloc[16];
  for (int i = 0; i < 16; i++)
    bloc[i] = (u32)p[4 * i] << 24 | (u32)p[4 * i + 1] << 16 | (u32)p[4 * i + 2] << 8 | p[4 * i + 3];
  compresser(h, bloc);
}

/* SHA-256 continued from state h, which has already absorbed `deja` bytes (a multiple of 64),
 * over n more bytes; the digest replaces h. */
static void hacher_suite(u32 h[8], unsigned long long deja, const u8 *p, unsigned long n) {
  unsigned long long total = deja + n;
  while (n >= 64) { compresser_octets(h, p); p += 64; n -= 64; }
  u8 fin[128];
  unsigned long i = 0;
  for (; i < n; i++) fin[i] = p[i];
  fin[i++] = 0x80;
  unsigned long longueur = (i + 8 <= 64) ? 64 : 128;
  for (; i < longueur - 8; i++) fin[i] = 0;
  unsigned long long bits = total * 8;
  for (int k = 0; k < 8; k++) fin[longueur - 1 - k] = (u8)(bits >> (8 * k));
  compresser_octets(h, fin);
  if (longueur == 128) compresser_octets(h, fin + 64);
}

/* HMAC of a 32-byte message given as eight words: the inner and outer hashes are one
 * compression each, from the key's precomputed states. */
static void hmac_32(const u32 m[8], u32 resultat[8]) {
  u32 bloc[16], h[8];
  for (int i = 0; i < 8; i++) { h[i] = etat_interne[i]; bloc[i] = m[i]; }
  bloc[8] = 0x80000000u;
  for (int i = 9; i < 15; i++) bloc[i] = 0;
  bloc[15] = (64 + 32) * 8;
  compresser(h, bloc);
  for (int i = 0; i < 8; i++) { bloc[i] = h[i]; resultat[i] = etat_externe[i]; }
  compresser(resultat, bloc);
}

u8 *tampon(void) { return entree; }
u8 *resultat(void) {
  for (int i = 0; i < 8; i++) {
    sortie[4 * i] = (u8)(t[i] >> 24); sortie[4 * i + 1] = (u8)(t[i] >> 16);
    sortie[4 * i + 2] = (u8)(t[i] >> 8); sortie[4 * i + 3] = (u8)t[i];
  }
  return sortie;
}

/* The secret's `lg_secret` bytes then the salt's `lg_sel` bytes sit in the buffer; computes
 * U_1 = HMAC(secret, sel || 00000001). Returns 0, or 1 when the two do not fit. */
int preparer(unsigned long lg_secret, unsigned long lg_sel) {
  if (lg_secret > TAILLE_TAMPON || lg_sel + 4 > TAILLE_TAMPON - lg_secret) return 1;
  u8 cle[64];
  for (int i = 0; i < 64; i++) cle[i] = 0;
  if (lg_secret > 64) {
    u32 h[8];
    for (int i = 0; i < 8; i++) h[i] = IV[i];
    hacher_suite(h, 0, entree, lg_secret);
    for (int i = 0; i < 8; i++) {
      cle[4 * i] = (u8)(h[i] >> 24); cle[4 * i + 1] = (u8)(h[i] >> 16);
      cle[4 * i + 2] = (u8)(h[i] >> 8); cle[4 * i + 3] = (u8)h[i];
    }
  } else {
    for (unsigned long i = 0; i < lg_secret; i++) cle[i] = entree[i];
  }
  u8 pad[64];
  for (int i = 0; i < 8; i++) { etat_interne[i] = IV[i]; etat_externe[i] = IV[i]; }
  for (int i = 0; i < 64; i++) pad[i] = cle[i] ^ 0x36;
  compresser_octets(etat_interne, pad);
  for (int i = 0; i < 64; i++) pad[i] = cle[i] ^ 0x5c;
  compresser_octets(etat_externe, pad);

  u8 *sel = entree + lg_secret;
  sel[lg_sel] = 0; sel[lg_sel + 1] = 0; sel[lg_sel + 2] = 0; sel[lg_sel + 3] = 1;
  u32 h[8];
  for (int i = 0; i < 8; i++) h[i] = etat_interne[i];
  hacher_suite(h, 64, sel, lg_sel + 4);
  u32 bloc[16];
  for (int i = 0; i < 8; i++) { bloc[i] = h[i]; u[i] = etat_externe[i]; }
  bloc[8] = 0x80000000u;
  for (int i = 9; i < 15; i++) bloc[i] = 0;
  bloc[15] = (64 + 32) * 8;
  compresser(u, bloc);
  for (int i = 0; i < 8; i++) t[i] = u[i];
  return 0;
}

/* n more iterations: U_i = HMAC(secret, U_{i-1}), T ^= U_i. */
void iterer(unsigned long n) {
  for (unsigned long k = 0; k < n; k++) {
    hmac_32(u, u);
    for (int i = 0; i < 8; i++) t[i] ^= u[i];
  }
}
