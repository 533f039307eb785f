// gzip answers. The snapshot's shared part (megabytes at clinic scale) is compressed once per
// revision and joined to the caller's small part, compressed per request, as one valid gzip
// member: the caller's part ends on a byte boundary (sync flush, no final block), the shared
// part follows as its own final deflate stream, and the trailer's CRC is combined from both.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reponse.hh"

namespace korval::lanhost {

// Raw deflate of a sequence of parts, ended by a final block, with the CRC-32 and length of
// what it holds.
struct DeflateFinal {
  std::string octets;
  std::uint32_t crc = 0;
  std::uint64_t longueur = 0;
};
DeflateFinal deflaterFinal(const std::vector<std::shared_ptr<const std::string>> &parties);

// A whole gzip member of one text.
std::string gzip(std::string_view texte);

// The answer's body gzipped in place, its head saying so. The shared parts (`suite`) are
// compressed through the process-wide cache, outside the state lock: one compression per
// distinct set of parts, the requests arriving meanwhile waiting for it.
void compresserReponse(Reponse &reponse);

} // namespace korval::lanhost
