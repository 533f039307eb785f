// The six native LAN commands. None throws: an unexpected failure becomes an error text.
#include "korval/lanhost/commandes.hh"

#include "api.hh"
#include "fichier_etat.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "serveur.hh"

namespace korval::lanhost {

namespace {

template <class F> ResultatCommande protege(F &&f) {
  try {
    return f();
  } catch (const std::exception &e) {
    return ResultatCommande::echec(e.what());
  }
}

} // namespace

ResultatCommande demarrer_serveur_wifi(WifiRuntime &rt, std::uint16_t port, const std::string &snapshot_json) {
  return protege([&] {
    const Json snapshot = Json::parse(snapshot_json, nullptr, false);
    if (!snapshot.is_discarded()) {
      const auto base = rt.base_etat();
      std::lock_guard verrou(rt.verrou);
      appliquerSnapshot(rt.etat, snapshot);
      chargerEtatWifi(rt.etat, base, rt.maintenant());
    }
    auto r = rt.serveur().demarrer(port);
    return r.ok ? ResultatCommande::texte(std::move(r.texte)) : ResultatCommande::echec(std::move(r.texte));
  });
}

ResultatCommande arreter_serveur_wifi(WifiRuntime &rt) {
  rt.en_marche = false;
  return ResultatCommande::rien();
}

ResultatCommande etat_serveur_wifi(WifiRuntime &rt) {
  return protege([&] {
    std::lock_guard verrou(rt.verrou);
    return ResultatCommande::texte(decrireEtatServeur(rt.etat, rt.en_marche, rt.maintenant()));
  });
}

ResultatCommande maj_snapshot_wifi(WifiRuntime &rt, const std::string &snapshot_json) {
  return protege([&] {
    Json snapshot;
    try {
      snapshot = Json::parse(snapshot_json);
    } catch (const Json::parse_error &e) {
      return ResultatCommande::echec(std::string("Snapshot JSON invalide : ") + e.what());
    }
    std::lock_guard verrou(rt.verrou);
    appliquerSnapshot(rt.etat, snapshot);
    return ResultatCommande::texte(serialiser(Json{{"ok", true}, {"revision", rt.etat.revision}}));
  });
}

ResultatCommande tirer_mutations_wifi(WifiRuntime &rt) {
  return protege([&] {
    std::lock_guard verrou(rt.verrou);
    return ResultatCommande::texte(serialiser(tirerChangements(rt.etat, rt.maintenant())));
  });
}

ResultatCommande revoquer_session_wifi(WifiRuntime &rt, const std::string &token) {
  return protege([&] {
    const auto base = rt.base_etat();
    std::lock_guard verrou(rt.verrou);
    revoquerSession(rt.etat, token);
    enregistrerEtatWifi(rt.etat, base);
    return ResultatCommande::rien();
  });
}

} // namespace korval::lanhost
