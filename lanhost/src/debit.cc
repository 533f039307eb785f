// Minimum pace of a request and the connection that gives way (see debit.hh).
#include "debit.hh"

#include <algorithm>

namespace korval::lanhost {

namespace {

using namespace std::chrono;

// Nothing waits on the stream below longer than this; a stream with no deadline at all
// would otherwise be handed a duration that overflows its clock.
constexpr milliseconds ATTENTE_MAX{hours(24)};

double secondes(Instant::duration d) { return duration<double>(d).count(); }

} // namespace

Instant echeanceDebit(const DebitMinimum &debit, Instant debut, std::uint64_t octets) {
  if (debit.octets_par_seconde == 0) return Instant::max();
  const auto dus = nanoseconds(
      static_cast<std::int64_t>(static_cast<double>(octets) * 1e9 / static_cast<double>(debit.octets_par_seconde)));
  return debut + debit.grace + duration_cast<Instant::duration>(dus);
}

int choisirCedante(const std::vector<Candidat> &candidats, const DebitMinimum &debit, Instant maintenant) {
  const double grace = secondes(debit.grace);
  const double credit = static_cast<double>(debit.octets_par_seconde) * grace;
  int choisie = -1;
  double plusLent = 0;
  for (std::size_t i = 0; i < candidats.size(); ++i) {
    const Candidat &c = candidats[i];
    if (!c.en_lecture) continue;
    const double age = std::max(0.0, secondes(maintenant - c.debut));
    // A grace of zero with a connection accepted this instant: counted over a millisecond.
    const double rythme = (static_cast<double>(c.octets) + credit) / std::max(age + grace, 1e-3);
    // Equal paces: the older gives way, as it has had longer to show its own.
    if (choisie < 0 || rythme < plusLent ||
        (rythme == plusLent && c.debut < candidats[static_cast<std::size_t>(choisie)].debut)) {
      choisie = static_cast<int>(i);
      plusLent = rythme;
    }
  }
  return choisie;
}

FluxDebit::FluxDebit(Flux &dessous, const DebitMinimum &debit, ProgresRequete &progres, HorlogeMonotone horloge)
    : m_dessous(dessous), m_debit(debit), m_progres(progres), m_horloge(std::move(horloge)) {}

void FluxDebit::limiterDuree(milliseconds duree) {
  if (!m_lecture) {
    m_dessous.limiterDuree(duree);
    return;
  }
  m_echeance = m_horloge() + duree;
}

void FluxDebit::finLecture() {
  m_lecture = false;
  m_progres.en_lecture = false;
}

std::ptrdiff_t FluxDebit::lire(char *tampon, std::size_t taille) {
  if (!m_lecture) return m_dessous.lire(tampon, taille);
  const Instant maintenant = m_horloge();
  const Instant du = echeanceDebit(m_debit, m_progres.debut, m_progres.octets.load());
  if (maintenant >= du) {
    m_trop_lent = true;
    return -1;
  }
  const Instant limite = std::min(du, m_echeance);
  if (maintenant >= limite) return -1;
  // One millisecond past the moment, so that a read given up there finds it passed.
  const auto reste = ceil<milliseconds>(limite - maintenant) + milliseconds(1);
  m_dessous.limiterDuree(std::min(reste, ATTENTE_MAX));
  const std::ptrdiff_t n = m_dessous.lire(tampon, taille);
  if (n > 0) {
    m_progres.octets += static_cast<std::uint64_t>(n);
  } else if (n < 0 && du <= m_echeance && m_horloge() >= du) {
    m_trop_lent = true;
  }
  return n;
}

} // namespace korval::lanhost
