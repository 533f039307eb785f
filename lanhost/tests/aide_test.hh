// Shared test helpers: an in-memory byte stream, a published state with one account per
// role, and a context that counts state-file writes under a controllable clock.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "api.hh"
#include "flux.hh"
#include "texte.hh"

namespace korval::lanhost::test {

// Delivers `entree` in chunks of at most `morceau` bytes, then reports the peer closed.
class FluxMemoire final : public Flux {
public:
  explicit FluxMemoire(std::string entree, std::size_t morceau = 4096)
      : m_entree(std::move(entree)), m_morceau(morceau) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override {
    ++lectures;
    if (m_pos >= m_entree.size()) return 0;
    const std::size_t n = std::min({taille, m_morceau, m_entree.size() - m_pos});
    std::copy_n(m_entree.data() + m_pos, n, tampon);
    m_pos += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  bool ecrire(std::string_view octets) override {
    sortie.append(octets);
    return true;
  }
  std::string sortie;
  int lectures = 0;

private:
  std::string m_entree;
  std::size_t m_morceau;
  std::size_t m_pos = 0;
};

inline constexpr std::int64_t T0 = 1'773'039'901'042; // 2026-03-09T07:05:01.042Z

inline Json compte(const std::string &id, const std::string &identifiant, const std::string &role, bool actif = true) {
  return Json{{"actif", actif},
              {"id", id},
              {"identifiant", identifiant},
              {"nom_complet", "Nom " + identifiant},
              {"pin_hash_hex", "pin-" + id},
              {"role", role},
              {"sel_hex", "sel-" + id}};
}

// Accounts: gest (gestionnaire, password), oper (operateur), lect (lecteur), neuf (first
// access), parti (inactive). Invitation 123456 for oper; one record at version 3.
inline Json snapshotDeBase() {
  Json gest = compte("c-gest", "Gest.A", "gestionnaire");
  gest["mot_de_passe_hash_hex"] = "mdp-c-gest";
  Json neuf = compte("c-neuf", "neuf", "operateur");
  neuf["mot_de_passe_hash_hex"] = "mdp-c-neuf";
  neuf["premier_acces"] = true;
  return Json{{"app_nom", "KORVAL Santelia Pro"},
              {"identifiant_paquet", "com.korval.santelia"},
              {"structure", {{"nomOrganisme", "Clinique Espoir"}}},
              {"comptes",
               {gest, compte("c-oper", "oper", "operateur"), compte("c-lect", "lect", "lecteur"), neuf,
                compte("c-parti", "parti", "operateur", false)}},
              {"invitations",
               {{{"code", "123456"},
                 {"collaborateur_id", "c-oper"},
                 {"expire_le_ms", T0 + 900'000},
                 {"identifiant", "oper"},
                 {"statut", "active"}}}},
              {"tables",
               {{"patients_dossiers",
                 {{{"cree_le", "2026-01-01T00:00:00.000Z"},
                   {"id", "p1"},
                   {"nom", "Mavoungou"},
                   {"version_enregistrement", 3}}}}}},
              {"tombstones", Json::array()}};
}

struct Banc {
  EtatHoteWifi etat;
  std::int64_t maintenant = T0;
  int ecritures = 0;

  Banc() { appliquerSnapshot(etat, snapshotDeBase()); }
  ContexteApi ctx() {
    return ContexteApi{etat, maintenant, [this] { ++ecritures; }};
  }
  Json corps(const Reponse &r) const { return Json::parse(r.corps); }
  // Signs in and returns the token.
  std::string connecter(const std::string &identifiant, const std::string &id, std::string mdp = {}) {
    auto c = ctx();
    const auto r = routeLogin(
        c,
        serialiser(Json{{"identifiant", identifiant}, {"pin_hash_hex", "pin-" + id}, {"mot_de_passe_hash_hex", mdp}}));
    return Json::parse(r.corps).value("token", std::string());
  }
};

} // namespace korval::lanhost::test
