// The byte stream a request is read from and a response written to: a socket in the
// product, a string in the tests.
#pragma once
#include <cstddef>
#include <string_view>

namespace korval::lanhost {

class Flux {
public:
  virtual ~Flux() = default;
  // Reads up to `taille` bytes: the count read, 0 when the peer closed, < 0 on failure or time-out.
  virtual std::ptrdiff_t lire(char *tampon, std::size_t taille) = 0;
  // Writes every byte it can; failures are the caller's to ignore.
  virtual bool ecrire(std::string_view octets) = 0;
};

} // namespace korval::lanhost
