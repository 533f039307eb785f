// The byte stream a request is read from and a response written to: a socket in the
// product, a string in the tests.
#pragma once
#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace korval::lanhost {

class Flux {
public:
  virtual ~Flux() = default;
  // Reads up to `taille` bytes: the count read, 0 when the peer closed, < 0 on failure or time-out.
  virtual std::ptrdiff_t lire(char *tampon, std::size_t taille) = 0;
  // Writes every byte it can; failures are the caller's to ignore.
  virtual bool ecrire(std::string_view octets) = 0;
  // The parts one after the other, in as few writes as the stream allows.
  virtual bool ecrireParties(const std::vector<std::string_view> &parties) {
    for (const auto p : parties)
      if (!ecrire(p)) return false;
    return true;
  }
  // From now on, reads and writes give up once `duree` has passed, whatever the peer's pace
  // (each single read keeps its own time-out as well). Streams without a clock ignore it.
  virtual void limiterDuree(std::chrono::milliseconds duree) { (void)duree; }
};

} // namespace korval::lanhost
