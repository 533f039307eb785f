// The app-mode window's loopback side: the request reader, the bridge's guard, and the
// backend for real on loopback with a stand-in browser (a script that records the address it
// was given and waits to be closed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "korval/vue_web/vue_web.hh"
#include "navigateur.hh"
#include "requete_locale.hh"
#include "socket.hh"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace korval::vue_web;

namespace {

// An in-memory Flux for the request reader. lire hands out the text in chunks of at most taille
// and returns 0 once the text is used up, so an empty text reads as a closed connection (Fermee).
// Writes are accepted and dropped.
class FluxTexte final : public korval::lanhost::Flux {
public:
  explicit FluxTexte(std::string texte) : m_texte(std::move(texte)) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override {
    // m_pos never passes the text's size, so the difference is never negative.
    const std::size_t n = std::min(taille, m_texte.size() - m_pos);
    std::copy_n(m_texte.data() + m_pos, n, tampon);
    m_pos += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ecrire(std::string_view) override { return true; }

private:
  std::string m_texte;
  std::size_t m_pos = 0;
};

// Reads one request from the text with the given body cap, which defaults to the real limit.
LectureRequete lire(const std::string &texte, std::size_t cap = TAILLE_MAX_CORPS_LOCAL) {
  FluxTexte flux(texte);
  return lireRequeteLocale(flux, cap);
}

// Only the POSIX-only fixture below uses this, hence maybe_unused on Windows.
[[maybe_unused]] void definirVariable(const char *nom, const std::string &valeur) {
#ifdef _WIN32
  _putenv_s(nom, valeur.c_str());
#else
  setenv(nom, valeur.c_str(), 1);
#endif
}

void effacerVariable(const char *nom) {
#ifdef _WIN32
  // On Windows, _putenv_s with an empty value removes the variable.
  _putenv_s(nom, "");
#else
  unsetenv(nom);
#endif
}

} // namespace

TEST(RequeteLocale, LitLaTeteEtLeCorpsAnnonce) {
  // Header names match in any case (origin, AUTHORIZATION) and values are trimmed. The query ?x=1
  // is dropped from the path, Bearer is stripped to give the jeton, and only the five announced
  // body bytes are kept, so 'reste' is ignored.
  const auto l = lire("POST /__korval/pont?x=1 HTTP/1.1\r\nHost: 127.0.0.1:47850\r\norigin:  http://127.0.0.1:47850 "
                      "\r\nAUTHORIZATION: Bearer abc\r\nContent-Length: 5\r\n\r\n{\"a\"}reste");
  ASSERT_EQ(l.etat, EtatLecture::Lue);
  EXPECT_EQ(l.requete.methode, "POST");
  EXPECT_EQ(l.requete.chemin, "/__korval/pont");
  EXPECT_EQ(l.requete.hote, "127.0.0.1:47850");
  EXPECT_EQ(l.requete.origine, "http://127.0.0.1:47850");
  EXPECT_EQ(l.requete.jeton, "abc");
  EXPECT_EQ(l.requete.corps, "{\"a\"}");
}

TEST(RequeteLocale, DecodeLeCheminSansChangerLesPlus) {
  // %20 is decoded to a space, but '+' stays a plus, unlike in form encoding.
  const auto l = lire("GET /assets/a%20b+c.js HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_EQ(l.etat, EtatLecture::Lue);
  EXPECT_EQ(l.requete.chemin, "/assets/a b+c.js");
}

TEST(RequeteLocale, RefuseCeQuiNEstPasUneRequeteLisible) {
  struct Cas {
    std::string texte;
    EtatLecture attendu;
  };
  // With a cap of 100, an empty stream is Fermee. SMTP in place of the version, an absolute URL,
  // chunked transfer, a non-numeric length and a body shorter than announced are all Invalide. A
  // 101-byte announced body and a 40 000-byte header line are both TropGrande.
  const Cas cas[] = {
      {"", EtatLecture::Fermee},
      {"GET / HTTP/1.1\r\nHost: h\r\n", EtatLecture::Invalide}, // head never ends
      {"GET / SMTP\r\n\r\n", EtatLecture::Invalide},
      {"GET http://ailleurs/ HTTP/1.1\r\n\r\n", EtatLecture::Invalide},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", EtatLecture::Invalide},
      {"POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", EtatLecture::Invalide},
      {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\ncourt", EtatLecture::Invalide},
      {"POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", EtatLecture::TropGrande},
      {"GET / HTTP/1.1\r\nX: " + std::string(40'000, 'a') + "\r\n\r\n", EtatLecture::TropGrande},
  };
  for (const auto &c : cas) EXPECT_EQ(lire(c.texte, 100).etat, c.attendu) << c.texte.substr(0, 60);
}

TEST(GardePont, NeLaissePasserQueLaFenetreAvecLeSecret) {
  const std::string origine = "http://127.0.0.1:47850", hote = "127.0.0.1:47850", secret = "s3cr3t-de-lancement";
  struct Cas {
    const char *quoi;
    RequeteLocale r;
    int attendu;
  };
  // verifierAppelPont returns 0 to let a call through, and otherwise returns the HTTP status. A
  // method other than POST gets 405. An Origin or Host that differs from the expected one gets
  // 403; this includes a missing Origin and localhost in place of 127.0.0.1. A token that is not
  // exactly the secret gets 401, even when it is a prefix or an extension of it.
  const Cas cas[] = {
      {"la fenêtre", {"POST", "/__korval/pont", hote, origine, secret, ""}, 0},
      {"GET", {"GET", "/__korval/pont", hote, origine, secret, ""}, 405},
      {"un site du navigateur ordinaire", {"POST", "/__korval/pont", hote, "https://exemple.org", secret, ""}, 403},
      {"sans Origin (programme local)", {"POST", "/__korval/pont", hote, "", secret, ""}, 403},
      {"nom rebondi vers la boucle", {"POST", "/__korval/pont", "piege.exemple:47850", origine, secret, ""}, 403},
      {"localhost au lieu de 127.0.0.1", {"POST", "/__korval/pont", hote, "http://localhost:47850", secret, ""}, 403},
      {"sans secret", {"POST", "/__korval/pont", hote, origine, "", ""}, 401},
      {"secret faux", {"POST", "/__korval/pont", hote, origine, "s3cr3t-de-lancemenT", ""}, 401},
      {"début du secret", {"POST", "/__korval/pont", hote, origine, "s3cr3t", ""}, 401},
      {"secret prolongé", {"POST", "/__korval/pont", hote, origine, secret + "x", ""}, 401},
  };
  for (const auto &c : cas) EXPECT_EQ(verifierAppelPont(c.r, origine, hote, secret), c.attendu) << c.quoi;
  // With an empty expected secret, an empty token is still refused.
  EXPECT_EQ(verifierAppelPont({"POST", "/", hote, origine, "", ""}, origine, hote, ""), 401);
}

TEST(OptionsNavigateur, FenetreApplicationAvecSonProfilEtSansQuestion) {
  // Clears the extra-options variable, so only the built-in options are present.
  effacerVariable(VARIABLE_OPTIONS_NAVIGATEUR);
  const auto o = optionsModeApplication("http://127.0.0.1:47850/index.html#k=1", fs::path("profil"), 1200, 800);
  // Checks only that each option is present, not where it sits in the list.
  const auto a = [&](const std::string &option) { return std::find(o.begin(), o.end(), option) != o.end(); };
  EXPECT_TRUE(a("--app=http://127.0.0.1:47850/index.html#k=1"));
  EXPECT_TRUE(a("--user-data-dir=profil"));
  EXPECT_TRUE(a("--window-size=1200,800"));
  EXPECT_TRUE(a("--no-first-run"));
  EXPECT_TRUE(a("--no-default-browser-check"));
}

#ifndef _WIN32
namespace {

struct ReponseHttp {
  int statut = 0;
  std::string tete, corps;
};

// A bare loopback client. It writes the whole request, reads until the server closes, and splits
// head from body at the first blank line. statut stays 0 if the connection fails or the reply has
// no head.
ReponseHttp envoyer(std::uint16_t port, const std::string &requete) {
  ReponseHttp r;
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    ::close(s);
    return r;
  }
  (void)!::write(s, requete.data(), requete.size());
  std::string tout;
  char b[4096];
  for (ssize_t n; (n = ::read(s, b, sizeof b)) > 0;) tout.append(b, static_cast<std::size_t>(n));
  ::close(s);
  const auto fin = tout.find("\r\n\r\n");
  if (fin == std::string::npos) return r;
  r.tete = tout.substr(0, fin);
  r.corps = tout.substr(fin + 4);
  // Offset 9 skips 'HTTP/1.1 ', so atoi reads 200 from 'HTTP/1.1 200 OK'.
  r.statut = std::atoi(r.tete.c_str() + 9);
  return r;
}

std::string appel(std::uint16_t port, const std::string &origine, const std::string &secret, const std::string &corps,
                  const std::string &chemin = "/__korval/pont") {
  // Builds a bridge POST whose Host always matches the port. Authorization is left out entirely
  // when secret is empty, and Content-Length is the body's byte count.
  return "POST " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: " + origine + "\r\n" +
         (secret.empty() ? "" : "Authorization: Bearer " + secret + "\r\n") +
         "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n" + corps;
}

// Listens on port 0 so the system picks a free loopback port, then reads back the number it chose.
std::uint16_t portLibre() {
  std::string erreur;
  auto s = korval::lanhost::ouvrirEcoute("127.0.0.1", 0, erreur);
  return *korval::lanhost::portLocal(*s, erreur);
}

class FenetreAppli : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and test name in the folder name keep separate runs and tests from sharing
    // files.
    m_dossier = fs::temp_directory_path() / ("korval-appli-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dossier);
    m_url = m_dossier / "url";
    const fs::path faux = m_dossier / "navigateur";
    std::ofstream(faux) << "#!/bin/sh\necho $$ > '" << (m_dossier / "pid").string() << "'\n"
                        << "for a in \"$@\"; do case \"$a\" in --app=*) printf '%s' \"${a#--app=}\" > '"
                        << m_url.string() << ".tmp' && mv '" << m_url.string() << ".tmp' '" << m_url.string()
                        << "';; esac; done\nexec sleep 300\n";
    // owner_all includes execute permission, so the script can be launched.
    fs::permissions(faux, fs::perms::owner_all);
    // The window launches whatever VARIABLE_NAVIGATEUR names, so this points it at the script.
    definirVariable(VARIABLE_NAVIGATEUR, faux.string());
    m_port = portLibre();
    // Pins the window's loopback port to the free one just found, so the test knows where to
    // connect.
    definirVariable("KORVAL_PORT_FENETRE", std::to_string(m_port));
  }
  void TearDown() override {
    effacerVariable(VARIABLE_NAVIGATEUR);
    effacerVariable("KORVAL_PORT_FENETRE");
    std::error_code ec;
    // The error_code overload reports failures instead of throwing during cleanup.
    fs::remove_all(m_dossier, ec);
  }

  Configuration configuration() {
    Configuration c;
    c.titre = "Essai";
    c.largeur = 1200;
    c.hauteur = 800;
    c.schema = "korval";
    c.hote = "app";
    c.url_page = "korval://app/index.html";
    c.dossier_donnees = m_dossier / "donnees";
    // Answers every path with a small page that names the path, plus one header the tests look for
    // in the raw reply.
    c.servir = [](std::string_view chemin) {
      return ReponseSchema{200,
                           "text/html; charset=utf-8",
                           "page " + std::string(chemin),
                           {{"Content-Security-Policy", "default-src 'self'"}}};
    };
    // Echoes the raw message back as a JSON string inside an ok reply, so the test sees exactly
    // what the bridge forwarded.
    c.recevoir = [](std::string message, std::function<void(std::string)> repondre) {
      repondre("{\"ok\":true,\"valeur\":" + nlohmann::json(message).dump() + "}");
    };
    return c;
  }

  // The address the stand-in browser was started with, once it has been.
  std::string urlDonnee() {
    // Polls every 20 ms for at most 500 tries, about 10 s, because the browser starts
    // asynchronously.
    for (int i = 0; i < 500 && !fs::exists(m_url); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream f(m_url);
    // Returns an empty string if the file never appeared.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  fs::path m_dossier, m_url;
  std::uint16_t m_port = 0;
};

} // namespace

TEST_F(FenetreAppli, ServLaPageEtNeRepondAuPontQuAvecLeSecretEtLOrigine) {
  std::string erreur;
  auto vue = creerVueWeb(configuration(), erreur);
  ASSERT_TRUE(vue);
  std::atomic<int> code{-1};
  // executer blocks until the window ends, so it runs on its own thread.
  std::thread boucle([&] { code = vue->executer(); });

  const std::string origine = "http://127.0.0.1:" + std::to_string(m_port);
  const std::string url = urlDonnee();
  // The page is opened on the loopback origin, with the bridge secret in the fragment after
  // korval-pont=.
  ASSERT_TRUE(url.starts_with(origine + "/index.html#korval-pont=")) << url;
  // Everything after the first '=' is the secret, and 64 characters are expected.
  const std::string secret = url.substr(url.find('=') + 1);
  EXPECT_EQ(secret.size(), 64u);

  const auto page =
      envoyer(m_port, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(m_port) + "\r\n\r\n");
  EXPECT_EQ(page.statut, 200);
  EXPECT_EQ(page.corps, "page /index.html");
  EXPECT_NE(page.tete.find("Content-Security-Policy: default-src 'self'"), std::string::npos);

  const auto bon = envoyer(m_port, appel(m_port, origine, secret, "{\"nom\":\"x\"}"));
  EXPECT_EQ(bon.statut, 200);
  // recevoir gets the body unchanged, and its echo comes back as the response body.
  EXPECT_EQ(bon.corps, R"({"ok":true,"valeur":"{\"nom\":\"x\"}"})");
  EXPECT_EQ(envoyer(m_port, appel(m_port, origine, "", "{}")).statut, 401);
  // A token of the right length but the wrong value is refused just like a missing one.
  EXPECT_EQ(envoyer(m_port, appel(m_port, origine, std::string(64, '0'), "{}")).statut, 401);
  const auto ailleurs = envoyer(m_port, appel(m_port, "https://exemple.org", secret, "{}"));
  EXPECT_EQ(ailleurs.statut, 403);
  // A refused foreign origin gets no Access-Control-Allow-Origin header in the reply.
  EXPECT_EQ(ailleurs.tete.find("Access-Control-Allow-Origin"), std::string::npos);
  // Other paths under the bridge prefix get 404, even with valid credentials.
  EXPECT_EQ(envoyer(m_port, appel(m_port, origine, secret, "{}", "/__korval/autre")).statut, 404);

  // Closing the window (the browser ends) ends the program, with success.
  std::ifstream fichierPid(m_dossier / "pid");
  pid_t pid = 0;
  fichierPid >> pid;
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTERM);
  boucle.join();
  EXPECT_EQ(code, 0);
}

TEST_F(FenetreAppli, DonneAuScriptDeTestLaPageChargeeEtSonResultat) {
  std::string erreur;
  Configuration c = configuration();
  VueWeb *v = nullptr;
  std::string recu;
  // Runs once the page reports ready, by which time v has been assigned below.
  c.page_chargee = [&] {
    // The script's result arrives through this callback, which then stops the loop with 7 so the
    // exit code proves it ran.
    v->evaluer("return 1 + 1;", [&](bool ok, std::string resultat) {
      recu = (ok ? "ok " : "ko ") + resultat;
      v->quitter(7);
    });
  };
  auto vue = creerVueWeb(std::move(c), erreur);
  v = vue.get();
  std::atomic<int> code{-1};
  std::thread boucle([&] { code = vue->executer(); });
  const std::string url = urlDonnee();
  const std::string secret = url.substr(url.find('=') + 1);
  const std::string origine = "http://127.0.0.1:" + std::to_string(m_port);

  // pret returns the pending scripts, each with an id that its result must carry back.
  const auto pret = envoyer(m_port, appel(m_port, origine, secret, "", "/__korval/pret"));
  EXPECT_EQ(pret.corps, R"({"scripts":[{"corps":"return 1 + 1;","id":1}]})");
  // A result body that is not an object is rejected with 400.
  EXPECT_EQ(envoyer(m_port, appel(m_port, origine, secret, "[]", "/__korval/resultat")).statut, 400);
  // A result carrying id 1 completes the first script, calling back with ok and the resultat text.
  envoyer(m_port, appel(m_port, origine, secret, R"({"id":1,"ok":true,"resultat":"2"})", "/__korval/resultat"));
  boucle.join();
  EXPECT_EQ(code, 7);
  EXPECT_EQ(recu, "ok 2");
}

TEST_F(FenetreAppli, DitEnFrancaisQueLePortEstPrisOuLeNavigateurAbsent) {
  std::string erreur;
  // Holding the chosen port makes the window's own listen fail.
  auto occupant = korval::lanhost::ouvrirEcoute("127.0.0.1", m_port, erreur);
  ASSERT_TRUE(occupant);
  auto vue = creerVueWeb(configuration(), erreur);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vue->executer(), CODE_PORT_OCCUPE);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Le port " + std::to_string(m_port) +
                                                        " de cet ordinateur est déjà utilisé par un autre programme"),
            std::string::npos);

  // No file exists at this path, so launching the browser fails.
  definirVariable(VARIABLE_NAVIGATEUR, (m_dossier / "absent").string());
  auto sansNavigateur = creerVueWeb(configuration(), erreur);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sansNavigateur->executer(), CODE_NAVIGATEUR_ABSENT);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(messageNavigateurAbsent()), std::string::npos);
  // Both failures are also written to demarrage.log in the data folder.
  std::ifstream journal(m_dossier / "donnees" / "demarrage.log");
  const std::string lignes(std::istreambuf_iterator<char>(journal), {});
  EXPECT_NE(lignes.find("déjà utilisé"), std::string::npos);
  EXPECT_NE(lignes.find(messageNavigateurAbsent()), std::string::npos);
}
#endif
