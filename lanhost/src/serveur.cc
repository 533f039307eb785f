// Listener and connections (see serveur.hh). The answer of an API route is built under the
// state lock (state file included) and written after the lock is released, so a device that
// stops reading holds only its own connection thread, never the other devices or the shell.
#include "serveur.hh"

#include <arpa/inet.h>
#include <chrono>

#include "api.hh"
#include "fichier_etat.hh"
#include "routes.hh"

namespace korval::lanhost {

bool adresseUtilisable(const std::string &ip) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  char reste = 0;
  if (std::sscanf(ip.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &reste) != 4 || a > 255 || b > 255 || c > 255 || d > 255)
    return false;
  if (a == 0 && b == 0 && c == 0 && d == 0) return false;
  if (a == 127) return false;
  if (a == 169 && b == 254) return false;
  return true;
}

std::string choisirAdresseLocale(const std::vector<std::string> &cibles) {
  for (const auto &cible : cibles)
    if (auto ip = adresseSortante(cible); ip && adresseUtilisable(*ip)) return *ip;
  return "127.0.0.1";
}

Reponse repondre(WifiRuntime &rt, const ContexteStatique &statique, const Requete &requete) {
  const Cible cible = routerRequete(requete.methode, requete.chemin);
  switch (cible) {
  case Cible::Options: return Reponse{204, std::string(TYPE_TEXTE), {}};
  case Cible::Statique: return servirStatique(statique, requete.chemin);
  case Cible::MethodeRefusee: return Reponse{405, std::string(TYPE_TEXTE), "Method Not Allowed"};
  default: break;
  }
  const auto base = rt.base_etat();
  std::lock_guard verrou(rt.verrou);
  ContexteApi ctx{rt.etat, rt.maintenant(), [&] { enregistrerEtatWifi(rt.etat, base); }};
  switch (cible) {
  case Cible::Info: return routeInfo(rt.etat);
  case Cible::Salt: return routeSalt(rt.etat, requete.requete);
  case Cible::Rejoindre: return routeRejoindre(ctx, requete.corps);
  case Cible::Login: return routeLogin(ctx, requete.corps);
  case Cible::Logout: return routeLogout(ctx, requete.jeton);
  case Cible::Snapshot: return routeSnapshot(ctx, requete.jeton);
  default: return accepterChangement(ctx, requete.jeton, requete.corps);
  }
}

void traiterConnexion(WifiRuntime &rt, Socket connexion, std::shared_ptr<const ContexteStatique> statique,
                      std::shared_ptr<Serveur::SuiviConnexions> suivi);

Serveur::~Serveur() {
  m_rt.en_marche = false;
  std::lock_guard cycle(m_cycle);
  if (m_ecoute.joinable()) m_ecoute.join();
  // Connection threads hold a reference to the runtime; each ends within its time-outs.
  std::unique_lock attente(m_suivi->mutex);
  m_suivi->fin.wait(attente, [&] { return m_suivi->nombre == 0; });
}

void Serveur::definirSource(SourceActifs source) {
  std::lock_guard cycle(m_cycle);
  m_source = std::move(source);
}

ResultatDemarrage Serveur::demarrer(std::uint16_t port) {
  std::lock_guard cycle(m_cycle);
  const auto decrire = [&] {
    std::lock_guard verrou(m_rt.verrou);
    return ResultatDemarrage{true, decrireEtatServeur(m_rt.etat, true, m_rt.maintenant())};
  };
  if (m_rt.en_marche) return decrire();
  // A loop stopped a moment ago may still hold its listener; let it close first.
  if (m_ecoute.joinable()) m_ecoute.join();

  const std::string &adresse = m_rt.options().adresse_ecoute;
  const unsigned premier = port == 0 ? PORT_WIFI_DEFAUT : port;
  const unsigned fin = std::min(premier + NB_PORTS_ESSAYES, 65535u);
  std::optional<Socket> ecoute;
  std::string erreur;
  for (unsigned p = premier; p < fin && !ecoute; ++p)
    ecoute = ouvrirEcoute(adresse, static_cast<std::uint16_t>(p), erreur);
  if (!ecoute) ecoute = ouvrirEcoute(adresse, 0, erreur);
  if (!ecoute) return {false, "Impossible d'ouvrir le port Wi-Fi local : " + erreur};
  const auto lie = portLocal(*ecoute, erreur);
  if (!lie) return {false, "Adresse locale indisponible : " + erreur};
  if (!rendreNonBloquant(*ecoute, erreur)) return {false, "Configuration socket impossible : " + erreur};

  const std::string ip = choisirAdresseLocale(m_rt.options().cibles_sondage);
  {
    std::lock_guard verrou(m_rt.verrou);
    m_rt.etat.ip = ip;
    m_rt.etat.port = *lie;
  }
  auto statique =
      std::make_shared<const ContexteStatique>(ContexteStatique{m_source, m_rt.options().dossier_developpement});
  m_rt.en_marche = true;
  try {
    m_ecoute = std::thread(&Serveur::boucleAcceptation, this, std::move(*ecoute), std::move(statique));
  } catch (const std::system_error &e) {
    m_rt.en_marche = false;
    return {false, std::string("Impossible d'ouvrir le port Wi-Fi local : ") + e.what()};
  }
  return decrire();
}

void Serveur::boucleAcceptation(Socket ecoute, std::shared_ptr<const ContexteStatique> statique) {
  using namespace std::chrono_literals;
  while (m_rt.en_marche) {
    Socket connexion;
    switch (accepter(ecoute, connexion)) {
    case Acceptation::RienEnAttente: std::this_thread::sleep_for(30ms); break;
    case Acceptation::Erreur: std::this_thread::sleep_for(60ms); break;
    case Acceptation::Connexion: {
      {
        std::lock_guard l(m_suivi->mutex);
        ++m_suivi->nombre;
      }
      try {
        std::thread(traiterConnexion, std::ref(m_rt), std::move(connexion), statique, m_suivi).detach();
      } catch (const std::system_error &) {
        // No thread to serve it: the connection is dropped, the host goes on.
        std::lock_guard l(m_suivi->mutex);
        --m_suivi->nombre;
        m_suivi->fin.notify_all();
      }
      break;
    }
    }
  }
}

void traiterConnexion(WifiRuntime &rt, Socket connexion, std::shared_ptr<const ContexteStatique> statique,
                      std::shared_ptr<Serveur::SuiviConnexions> suivi) {
  try {
    if (preparerConnexion(connexion, DELAI_E_S_CONNEXION)) {
      FluxSocket flux(connexion);
      if (auto requete = lireRequete(flux)) {
        const Reponse reponse = repondre(rt, *statique, *requete);
        ecrireReponse(flux, reponse, requete->methode == "HEAD");
      }
    }
  } catch (const std::exception &) {
    // A bug or an exhausted system must not take the shell down with it; the peer sees a close.
  }
  connexion.fermer();
  statique.reset();
  {
    std::lock_guard l(suivi->mutex);
    --suivi->nombre;
  }
  // After this the runtime may be gone; only `suivi`, held here, is touched.
  suivi->fin.notify_all();
}

} // namespace korval::lanhost
