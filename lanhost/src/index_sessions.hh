// Finding sessions by bearer token without walking the list, and noting which sessions the
// next state-file write must carry. Called with the state lock held.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "korval/lanhost/etat_hote.hh"

namespace korval::lanhost {

// Positions in `sessions` whose token matches, in list order; an empty token matches nothing.
std::vector<std::size_t> sessionsDuJeton(EtatHoteWifi &etat, std::string_view jeton);
// SipHash-2-4 of the text under a 128-bit key.
std::uint64_t empreinteSip(const std::array<std::uint64_t, 2> &cle, std::string_view texte);
// After `sessions` was replaced as a whole (a load).
void reindexerSessions(EtatHoteWifi &etat);

inline void marquerSession(EtatHoteWifi &etat, std::size_t position) {
  etat.suivi_ecriture.sessions_modifiees.insert(position);
}

} // namespace korval::lanhost
