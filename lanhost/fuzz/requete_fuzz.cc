// libFuzzer entry: arbitrary bytes, delivered in arbitrary chunk sizes, through the request
// reader and the URL decoder. Invariants: no crash, the body never exceeds its cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "requete.hh"

namespace {

class FluxFuzz final : public korval::lanhost::Flux {
public:
  FluxFuzz(const std::uint8_t *d, std::size_t n) : m_d(d), m_n(n) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override {
    if (m_i >= m_n) return 0;
    std::size_t k = std::min<std::size_t>({taille, m_n - m_i, 1 + static_cast<std::size_t>(m_d[m_i] % 97)});
    std::copy(m_d + m_i, m_d + m_i + k, tampon);
    m_i += k;
    return static_cast<std::ptrdiff_t>(k);
  }
  bool ecrire(std::string_view) override { return true; }

private:
  const std::uint8_t *m_d;
  std::size_t m_n, m_i = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille) {
  FluxFuzz flux(donnees, taille);
  if (auto r = korval::lanhost::lireRequete(flux)) {
    if (r->corps.size() > korval::lanhost::TAILLE_MAX_CORPS || r->corps.size() > r->longueur_contenu) std::abort();
  }
  korval::lanhost::decoderComposantUrl(std::string_view(reinterpret_cast<const char *>(donnees), taille));
  return 0;
}
