// The real server on loopback ports: a fixture that binds 127.0.0.1 only, disables the
// address probe and drives the clock, and a tiny client that sends raw bytes (from any
// 127.x address) and reads until the host closes.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "aide_test.hh"
#include "dossier_temp.hh"
#include "korval/lanhost/commandes.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "prise_test.hh"
#include "serveur.hh"
#include "socket.hh"

namespace korval::lanhost::test {

inline bool envoyerTout(int s, const std::string &brut) {
  std::size_t envoye = 0;
  while (envoye < brut.size()) {
    const auto n = envoyerOctets(s, brut.data() + envoye, brut.size() - envoye);
    if (n <= 0) return false;
    envoye += static_cast<std::size_t>(n);
  }
  return true;
}

inline std::string lireJusquALaFin(int s) {
  std::string recu;
  char tampon[8192];
  for (;;) {
    const auto n = recevoirOctets(s, tampon, sizeof tampon);
    if (n <= 0) break;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  return recu;
}

// Sends `brut`, half-closes when asked, and returns everything the host wrote before closing.
inline std::string echanger(std::uint16_t port, const std::string &brut, bool demiFermeture = false,
                            const char *source = "127.0.0.1") {
  const int s = connecterDepuis(port, source);
  if (s < 0) return "<connexion refusée>";
  envoyerTout(s, brut);
  if (demiFermeture) fermerEcriture(s);
  std::string recu = lireJusquALaFin(s);
  fermerPrise(s);
  return recu;
}

struct ReponseHttp {
  std::string ligne, entete, corps;
  int code = 0;
};

inline ReponseHttp decouper(const std::string &brut) {
  ReponseHttp r;
  const auto fin = brut.find("\r\n\r\n");
  if (fin == std::string::npos) return r;
  r.entete = brut.substr(0, fin + 4);
  r.corps = brut.substr(fin + 4);
  r.ligne = brut.substr(0, brut.find("\r\n"));
  r.code = std::stoi(r.ligne.substr(9, 3));
  return r;
}

inline std::string requetePost(const std::string &chemin, const std::string &corps, const std::string &jeton = {}) {
  std::string brut =
      "POST " + chemin + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(corps.size()) + "\r\n";
  if (!jeton.empty()) brut += "Authorization: Bearer " + jeton + "\r\n";
  return brut + "\r\n" + corps;
}

inline std::string requeteGet(const std::string &chemin, const std::string &jeton = {}) {
  std::string brut = "GET " + chemin + " HTTP/1.1\r\n";
  if (!jeton.empty()) brut += "Authorization: Bearer " + jeton + "\r\n";
  return brut + "\r\n";
}

// A port p such that p .. p+n-1 are all free on loopback right now.
inline std::uint16_t portsLibres(unsigned n) {
  for (unsigned essai = 0; essai < 200; ++essai) {
    const auto p = static_cast<std::uint16_t>(20'000 + (idProcessus() * 7 + essai * 37) % 30'000);
    bool libres = true;
    for (unsigned k = 0; k < n && libres; ++k) {
      std::string e;
      libres = ouvrirEcoute("127.0.0.1", static_cast<std::uint16_t>(p + k), e).has_value();
    }
    if (libres) return p;
  }
  return 0;
}

// Binds a port the host may still be releasing (a stopped loop closes its listener at its next turn).
inline Socket prendrePort(std::uint16_t p) {
  std::string e;
  for (int essai = 0; essai < 200; ++essai) {
    if (auto s = ouvrirEcoute("127.0.0.1", p, e)) return std::move(*s);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "port " << p << " : " << e;
  return Socket();
}

class HoteReel : public ::testing::Test {
protected:
  std::atomic<std::int64_t> horloge{T0};
  DossierTemp dossier;
  std::unique_ptr<WifiRuntime> rt;
  std::uint16_t port = 0;
  const std::string page = "<html><head></head><body>K</body></html>";

  virtual OptionsRuntime options() {
    OptionsRuntime o;
    o.horloge = [this] { return horloge.load(); };
    o.cibles_sondage = {};
    o.adresse_ecoute = "127.0.0.1";
    o.dossier_developpement.clear();
    o.base_etat = [this] { return std::optional<std::filesystem::path>(dossier.chemin); };
    o.source_actifs = [this](std::string_view chemin) -> std::optional<FichierActif> {
      if (chemin == "index.html") return FichierActif{page, "text/html; charset=utf-8"};
      return std::nullopt;
    };
    return o;
  }
  void SetUp() override {
    rt = std::make_unique<WifiRuntime>(options());
    demarrer(serialiser(snapshotDeBase()));
  }
  // The shell closes and opens again on the same state folder.
  void redemarrer() {
    rt.reset();
    rt = std::make_unique<WifiRuntime>(options());
    demarrer(serialiser(snapshotDeBase()));
  }
  Json demarrer(const std::string &snapshot, std::uint16_t demande = 0) {
    if (demande == 0) demande = portsLibres(1);
    const auto r = demarrer_serveur_wifi(*rt, demande, snapshot);
    EXPECT_TRUE(r.ok) << r.erreur;
    const Json etat = Json::parse(r.valeur.value_or("{}"));
    port = etat.value("port", std::uint16_t{0});
    return etat;
  }
  ReponseHttp requete(const std::string &brut, const char *source = "127.0.0.1") {
    return decouper(echanger(port, brut, false, source));
  }
  ReponseHttp post(const std::string &chemin, const std::string &corps, const std::string &jeton = {},
                   const char *source = "127.0.0.1") {
    return requete(requetePost(chemin, corps, jeton), source);
  }
  ReponseHttp get(const std::string &chemin, const std::string &jeton = {}, const char *source = "127.0.0.1") {
    return requete(requeteGet(chemin, jeton), source);
  }
  std::string connecter() {
    return Json::parse(
               post("/api/wifi/login",
                    R"({"identifiant":"gest.a","pin_hash_hex":"pin-c-gest","mot_de_passe_hash_hex":"mdp-c-gest"})")
                   .corps)
        .value("token", "");
  }
  std::uint64_t connexionsRefusees() {
    return rt->avecEtat([](const EtatHoteWifi &etat) { return etat.connexions_refusees; });
  }
};

} // namespace korval::lanhost::test
