// Slow clients: the minimum pace of a request over a scripted stream and clock, the choice
// of the connection that gives way, and both on the real host against trickling sockets.
#include <chrono>
#include <deque>

#include "debit.hh"
#include "hote_reel.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;
using namespace std::chrono_literals;

namespace {

const Instant DEBUT{};

// Each read gives the next chunk and moves the clock by its delay; the last deadline
// handed down is kept.
class FluxRythme final : public Flux {
public:
  struct Morceau {
    std::string octets;
    std::chrono::milliseconds apres;
  };
  explicit FluxRythme(std::deque<Morceau> morceaux) : m_morceaux(std::move(morceaux)) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override {
    if (m_morceaux.empty()) return 0;
    Morceau &m = m_morceaux.front();
    maintenant += m.apres;
    m.apres = 0ms;
    const std::size_t n = std::min(taille, m.octets.size());
    std::copy_n(m.octets.data(), n, tampon);
    m.octets.erase(0, n);
    if (m.octets.empty()) m_morceaux.pop_front();
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ecrire(std::string_view) override { return true; }
  void limiterDuree(std::chrono::milliseconds duree) override { derniere_duree = duree; }

  Instant maintenant = DEBUT;
  std::chrono::milliseconds derniere_duree{-1};

private:
  std::deque<Morceau> m_morceaux;
};

// `n` chunks of `octets` bytes, one every `pas`.
std::deque<FluxRythme::Morceau> egrener(const std::string &debut, std::size_t n, std::size_t octets,
                                        std::chrono::milliseconds pas) {
  std::deque<FluxRythme::Morceau> m{{debut, 0ms}};
  for (std::size_t i = 0; i < n; ++i) m.push_back({std::string(octets, 'a'), pas});
  return m;
}

struct Lecture {
  bool requete;
  bool trop_lent;
  std::uint64_t octets;
};

Lecture lireAuRythme(std::deque<FluxRythme::Morceau> morceaux, DebitMinimum debit) {
  FluxRythme dessous(std::move(morceaux));
  ProgresRequete progres(DEBUT);
  FluxDebit flux(dessous, debit, progres, [&] { return dessous.maintenant; });
  const bool lue = lireRequete(flux, DelaisRequete{600s, 600s}).has_value();
  flux.finLecture();
  EXPECT_FALSE(progres.en_lecture);
  return {lue, flux.tropLent(), progres.octets.load()};
}

const std::string TETE = "GET / HTTP/1.1\r\nX: ";
const std::string CORPS = "POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 2000\r\n\r\n";

} // namespace

TEST(Debit, RequeteSousLeMinimumRefusee) {
  const DebitMinimum debit{100, 2'000ms};
  const struct {
    const char *cas;
    std::deque<FluxRythme::Morceau> morceaux;
    DebitMinimum debit;
    bool requete, trop_lent;
  } cas[] = {
      // 1 byte a second against 100 a second: past the grace, the head is given up.
      {"tete egrenee", egrener(TETE, 60, 1, 1'000ms), debit, false, true},
      // The body too: the request is not handed on with what arrived.
      {"corps egrene", egrener(CORPS, 60, 1, 1'000ms), debit, true, true},
      // 200 bytes a second keeps ahead of the minimum to the end of the body.
      {"corps au-dessus", egrener(CORPS, 10, 200, 1'000ms), debit, true, false},
      // A pause longer than the grace is forgiven when the request was ahead before it.
      {"pause rattrapee",
       {{CORPS + std::string(1'000, 'a'), 0ms}, {std::string(1'000, 'a'), 9'000ms}},
       debit,
       true,
       false},
      // Without a minimum, only the deadlines count.
      {"sans minimum", egrener(CORPS, 100, 1, 1'000ms), DebitMinimum{0, 0ms}, true, false},
  };
  for (const auto &c : cas) {
    const Lecture l = lireAuRythme(c.morceaux, c.debit);
    EXPECT_EQ(l.requete, c.requete) << c.cas;
    EXPECT_EQ(l.trop_lent, c.trop_lent) << c.cas;
  }
}

TEST(Debit, AttenteBorneeParLeMinimumEtLEcheance) {
  FluxRythme dessous({{"GET", 0ms}});
  ProgresRequete progres(DEBUT);
  FluxDebit flux(dessous, DebitMinimum{100, 2'000ms}, progres, [&] { return dessous.maintenant; });
  char tampon[16];
  flux.limiterDuree(10'000ms);
  ASSERT_EQ(flux.lire(tampon, sizeof tampon), 3);
  EXPECT_EQ(progres.octets, 3u);
  // The next read waits until the minimum's moment (2 s + 3 bytes at 100 a second), plus
  // the millisecond that makes a read given up there find it passed.
  flux.lire(tampon, sizeof tampon);
  EXPECT_EQ(dessous.derniere_duree, 2'031ms);
  // An earlier deadline wins; after the request, the answer's deadline goes down unchanged.
  flux.limiterDuree(500ms);
  flux.lire(tampon, sizeof tampon);
  EXPECT_EQ(dessous.derniere_duree, 501ms);
  flux.finLecture();
  flux.limiterDuree(60'000ms);
  EXPECT_EQ(dessous.derniere_duree, 60'000ms);
}

TEST(Debit, LaPlusLenteCedeSaPlace) {
  const DebitMinimum debit{1'024, 2'000ms};
  const Instant t = DEBUT + 100s;
  const auto depuis = [&](std::chrono::milliseconds age, std::uint64_t octets, bool lecture = true) {
    return Candidat{t - age, octets, lecture};
  };
  const struct {
    const char *cas;
    std::vector<Candidat> candidats;
    int attendu;
  } cas[] = {
      {"aucune", {}, -1},
      {"toutes repondent", {depuis(30s, 10, false), depuis(1s, 0, false)}, -1},
      {"la moins avancee", {depuis(30s, 5'000), depuis(30s, 50), depuis(30s, 500)}, 1},
      // Accepted this instant, nothing read yet: ranks above a trickler that kept the minimum.
      {"nouvelle contre egreneuse", {depuis(0ms, 0), depuis(10s, 1'024 * 8)}, 1},
      {"rien recu : la plus ancienne", {depuis(5s, 0), depuis(9s, 0), depuis(7s, 0)}, 1},
      {"une qui repond ne cede pas", {depuis(60s, 0, false), depuis(1s, 100'000)}, 1},
  };
  for (const auto &c : cas) EXPECT_EQ(choisirCedante(c.candidats, debit, t), c.attendu) << c.cas;
}

namespace {

// A short grace, and deadlines far beyond any test: only the minimum pace can close a request.
class HoteExigeant : public HoteReel {
protected:
  OptionsRuntime options() override {
    OptionsRuntime o = HoteReel::options();
    o.limites.entete = 600s;
    o.limites.corps = 600s;
    o.limites.debit_min = 1'024;
    o.limites.grace_debit = 200ms;
    return o;
  }
};

// Whether the host closed the connection (within `garde`, a failure guard, not a measure),
// with what it sent before; with `egrener`, one byte is sent every 300 ms meanwhile, so
// that no single read waits long enough to time out.
bool fermee(int s, std::chrono::seconds garde, std::string &recu, bool egrener = false) {
  const auto fin = std::chrono::steady_clock::now() + garde;
  while (std::chrono::steady_clock::now() < fin) {
    if (egrener && envoyerOctets(s, "a", 1) != 1) return true;
    if (!lisibleDans(s, 300ms)) continue;
    char tampon[4096];
    const auto n = recevoirOctets(s, tampon, sizeof tampon);
    if (n <= 0) return true;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  return false;
}

} // namespace

TEST_F(HoteExigeant, RequeteTropLenteFermeeSansReponse) {
  for (const std::string &debut :
       {std::string("GET /api/wifi/info HTTP/1.1\r\nX-Lent: "),
        std::string("POST /api/wifi/login HTTP/1.1\r\nContent-Length: 5000\r\n\r\n{\"identifiant\":\"")}) {
    const int s = connecterDepuis(port);
    ASSERT_GE(s, 0);
    envoyerTout(s, debut);
    std::string recu;
    EXPECT_TRUE(fermee(s, 20s, recu, true)) << debut;
    EXPECT_EQ(recu, "") << debut;
    fermerPrise(s);
  }
  // A request sent at once is answered.
  EXPECT_EQ(post("/api/wifi/login", R"({"identifiant":"inconnu","pin_hash_hex":"x"})").code, 401);
}

namespace {

// Four slots in all, and a grace no test outlasts: nobody is closed for its pace here.
class HoteQuatrePlaces : public HoteReel {
protected:
  OptionsRuntime options() override {
    OptionsRuntime o = HoteReel::options();
    o.limites.simultanees = 4;
    o.limites.par_adresse = 4;
    o.limites.grace_debit = 600s;
    return o;
  }
};

} // namespace

TEST_F(HoteQuatrePlaces, LaPlusLenteCedeSaPlaceAUneNouvelleConnexion) {
  // The oldest sent nothing; the other three sent part of a head.
  std::vector<int> lentes;
  lentes.push_back(connecterDepuis(port, "127.0.0.2"));
  for (const char *source : {"127.0.0.2", "127.0.0.3", "127.0.0.3"}) {
    lentes.push_back(connecterDepuis(port, source));
    envoyerTout(lentes.back(), "GET /api/wifi/info HTTP/1.1\r\nX-Lent: a");
  }
  for (const int s : lentes) ASSERT_GE(s, 0);
  // Every slot is taken: the device is served all the same, in the place of the silent one.
  EXPECT_EQ(get("/api/wifi/info").code, 200);
  std::string recu;
  EXPECT_TRUE(fermee(lentes[0], 20s, recu));
  EXPECT_EQ(recu, "");
  for (std::size_t i = 1; i < lentes.size(); ++i) EXPECT_FALSE(lisibleDans(lentes[i], 0ms)) << i;
  EXPECT_EQ(connexionsRefusees(), 0u);
  // The next one takes the slot the device left, or another trickler's.
  EXPECT_EQ(get("/api/wifi/info").code, 200);
  for (const int s : lentes) fermerPrise(s);
}
