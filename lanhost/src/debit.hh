// The pace a request must keep while it arrives, and the choice of the connection that gives
// way when every slot is taken. A request must have sent, at any moment past a grace, at
// least `octets_par_seconde` for each second since its connection was accepted; one that
// falls behind is closed without an answer. Counted from the accept, so a peer cannot hold
// a slot by sending a byte now and then, whatever the per-read time-out.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "flux.hh"

namespace korval::lanhost {

using Instant = std::chrono::steady_clock::time_point;
using HorlogeMonotone = std::function<Instant()>;

struct DebitMinimum {
  std::size_t octets_par_seconde = 1'024; // 0: no minimum
  std::chrono::milliseconds grace{2'000};
};

// What the accept loop sees of a connection while its thread reads the request.
struct ProgresRequete {
  explicit ProgresRequete(Instant d) : debut(d) {}
  const Instant debut; // the accept
  std::atomic<std::uint64_t> octets{0};
  std::atomic<bool> en_lecture{true};
};

// The moment by which `octets` bytes are due under `debit` (the time point's maximum without a minimum).
Instant echeanceDebit(const DebitMinimum &debit, Instant debut, std::uint64_t octets);

// The connection that gives way to a new one: among the requests still arriving, the one
// with the lowest average pace since its accept, each credited with a grace's worth at the
// minimum (a connection accepted a moment ago has had no time to send yet; a trickler at
// the minimum always ranks below it). Returns an index into `candidats`, or -1 when none is
// still arriving.
struct Candidat {
  Instant debut;
  std::uint64_t octets = 0;
  bool en_lecture = false;
};
int choisirCedante(const std::vector<Candidat> &candidats, const DebitMinimum &debit, Instant maintenant);

// A stream that enforces the minimum on the reads of a request, over the stream below,
// and keeps `ProgresRequete` up to date. Reads give up at the earlier of the minimum's
// moment and the deadline set by limiterDuree. finLecture() ends the watch: the answer
// is bounded by its own deadline only.
class FluxDebit final : public Flux {
public:
  FluxDebit(Flux &dessous, const DebitMinimum &debit, ProgresRequete &progres,
            HorlogeMonotone horloge = std::chrono::steady_clock::now);
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override;
  bool ecrire(std::string_view octets) override { return m_dessous.ecrire(octets); }
  bool ecrireParties(const std::vector<std::string_view> &parties) override { return m_dessous.ecrireParties(parties); }
  void limiterDuree(std::chrono::milliseconds duree) override;
  void finLecture();
  // A read was refused because the request fell below the minimum.
  bool tropLent() const { return m_trop_lent; }

private:
  Flux &m_dessous;
  DebitMinimum m_debit;
  ProgresRequete &m_progres;
  HorlogeMonotone m_horloge;
  Instant m_echeance = Instant::max();
  bool m_lecture = true;
  bool m_trop_lent = false;
};

} // namespace korval::lanhost
