// The native LAN commands. None throws: an unexpected failure becomes an error text.
// A published snapshot is parsed and taken apart before the lock is taken; a command that
// records state waits for its write after releasing the lock.
#include "korval/lanhost/commandes.hh"

#include "api.hh"
#include "fichier_etat.hh"
#include "garde.hh"
#include "korval/lanhost/json_rapide.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "publication.hh"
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
    Json snapshot = analyserJsonSansErreur(snapshot_json);
    if (!snapshot.is_discarded()) {
      auto publication = preparerPublication(std::move(snapshot));
      const auto base = rt.baseEtat();
      plateforme::Garde garde(rt.verrou());
      appliquerPublication(rt.etat(), publication);
      // The file read back must hold everything this host has already answered.
      rt.viderEcritures();
      chargerEtatWifi(rt.etat(), base, rt.maintenant());
    }
    // A publication builds its tree while the previous one is held: one parse made and dropped
    // here leaves that much memory ready, so the first publication after start does not take
    // twice as long faulting it in.
    if (!snapshot_json.empty()) (void)analyserJsonSansErreur(snapshot_json);
    auto r = rt.demarrer(port);
    return r.ok ? ResultatCommande::texte(std::move(r.texte)) : ResultatCommande::echec(std::move(r.texte));
  });
}

ResultatCommande arreter_serveur_wifi(WifiRuntime &rt) {
  rt.arreter();
  return ResultatCommande::rien();
}

ResultatCommande etat_serveur_wifi(WifiRuntime &rt) {
  return protege([&] {
    plateforme::Garde garde(rt.verrou());
    EtatHoteWifi &etat = rt.etat();
    etat.disque_en_echec = rt.ecritureEnEchec();
    return ResultatCommande::texte(decrireEtatServeur(etat, rt.enMarche(), rt.maintenant()));
  });
}

ResultatCommande maj_snapshot_wifi(WifiRuntime &rt, const std::string &snapshot_json) {
  return protege([&] {
    Json snapshot;
    try {
      snapshot = analyserJson(snapshot_json);
    } catch (const Json::parse_error &e) {
      return ResultatCommande::echec(std::string("Snapshot JSON invalide : ") + e.what());
    }
    auto publication = preparerPublication(std::move(snapshot));
    std::string resultat = rt.avecEtat([&](EtatHoteWifi &etat) {
      appliquerPublication(etat, publication);
      return serialiser(Json{{"ok", true}, {"revision", etat.revision}});
    });
    return ResultatCommande::texte(std::move(resultat));
  });
}

ResultatCommande tirer_mutations_wifi(WifiRuntime &rt) {
  return protege([&] {
    const auto base = rt.baseEtat();
    std::uint64_t ecriture = 0;
    std::string resultat;
    {
      plateforme::Garde garde(rt.verrou());
      EtatHoteWifi &etat = rt.etat();
      const std::int64_t maintenant = rt.maintenant();
      etat.disque_en_echec = rt.ecritureEnEchec();
      // The pull runs every 2 seconds: finished sessions leave here when no sign-in comes.
      elaguerSessions(etat, maintenant);
      resultat = serialiser(tirerChangements(etat, maintenant));
      if (etat.suivi_ecriture.complete_requise && etat.sessions.is_array()) ecriture = rt.journaliser(base);
    }
    rt.attendreEcriture(ecriture);
    return ResultatCommande::texte(std::move(resultat));
  });
}

ResultatCommande confirmer_mutations_wifi(WifiRuntime &rt, const std::string &curseur) {
  return protege([&] {
    const auto base = rt.baseEtat();
    std::uint64_t ecriture = 0;
    std::size_t confirmees = 0;
    {
      plateforme::Garde garde(rt.verrou());
      confirmees = confirmerChangements(rt.etat(), curseur);
      // The confirmed changes leave the file, or a restart would hand them over a second time.
      if (rt.etat().suivi_ecriture.mutations_tirees > 0) ecriture = rt.journaliser(base);
    }
    rt.attendreEcriture(ecriture);
    return ResultatCommande::texte(serialiser(Json{{"confirmees", confirmees}, {"ok", true}}));
  });
}

namespace {

// The block list is only in the whole file.
ResultatCommande changerBlocage(WifiRuntime &rt, const std::string &cle, bool bloquer) {
  return protege([&] {
    const auto base = rt.baseEtat();
    std::uint64_t ecriture = 0;
    {
      plateforme::Garde garde(rt.verrou());
      if (bloquer ? !bloquerAppareil(rt.etat(), cle) : !debloquerAppareil(rt.etat(), cle))
        return ResultatCommande::echec(bloquer ? "Appareil à bloquer invalide." : "Cet appareil n'est pas bloqué.");
      ecriture = rt.journaliser(base, true);
    }
    if (!rt.attendreEcriture(ecriture))
      return ResultatCommande::echec("Appliqué, mais l'appareil principal n'a pas pu l'enregistrer sur le disque.");
    return ResultatCommande::rien();
  });
}

} // namespace

ResultatCommande bloquer_appareil_wifi(WifiRuntime &rt, const std::string &cle) {
  return changerBlocage(rt, cle, true);
}

ResultatCommande debloquer_appareil_wifi(WifiRuntime &rt, const std::string &cle) {
  return changerBlocage(rt, cle, false);
}

ResultatCommande revoquer_session_wifi(WifiRuntime &rt, const std::string &token) {
  return protege([&] {
    const auto base = rt.baseEtat();
    std::uint64_t ecriture = 0;
    {
      plateforme::Garde garde(rt.verrou());
      revoquerSession(rt.etat(), token);
      ecriture = rt.journaliser(base);
    }
    rt.attendreEcriture(ecriture);
    return ResultatCommande::rien();
  });
}

} // namespace korval::lanhost
