// Listener and connections (see serveur.hh). The answer of an API route is built under the
// state lock and written after the lock is released (and after its state-file write is on
// disk), so a device that stops reading holds only its own connection thread, never the
// other devices or the shell.
#include "serveur.hh"

#include <chrono>
#include <stdexcept>

#include "api.hh"
#include "compression.hh"
#include "fichier_etat.hh"
#include "routes.hh"
#include "snapshot_route.hh"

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

namespace {

// The API routes, each under the state lock; nothing else reaches here.
Reponse repondreApi(WifiRuntime &rt, const Requete &requete, Cible cible) {
  const auto base = rt.baseEtat();
  std::uint64_t ecriture = 0;
  Reponse reponse;
  {
    plateforme::Garde garde(rt.verrou());
    EtatHoteWifi &etat = rt.etat();
    const std::int64_t maintenant = rt.maintenant();
    etat.disque_en_echec = rt.ecritureEnEchec();
    // The handlers call it where they record state, with this lock still held.
    const auto enregistrer = [&] {
      rt.verrou().verifierTenu();
      ecriture = rt.journaliser(base);
    };
    ContexteApi ctx{etat, maintenant, enregistrer, requete.adresse};
    switch (cible) {
    case Cible::Info: reponse = routeInfo(etat); break;
    case Cible::Salt: reponse = routeSalt(etat, requete.requete, requete.adresse, maintenant); break;
    case Cible::Rejoindre: reponse = routeRejoindre(ctx, requete.corps); break;
    case Cible::Login: reponse = routeLogin(ctx, requete.corps); break;
    case Cible::Logout: reponse = routeLogout(ctx, requete.jeton); break;
    case Cible::Snapshot: reponse = routeSnapshotConditionnel(ctx, requete); break;
    case Cible::Mutate: reponse = accepterChangement(ctx, requete.jeton, requete.corps); break;
    case Cible::Options:
    case Cible::Statique:
    case Cible::MethodeRefusee: throw std::logic_error("route sans état aiguillée vers l'API");
    }
  }
  // Changes arriving meanwhile join the same write; nothing is answered before it is on disk,
  // and a change the disk refused is not answered as kept (the device keeps it and retries).
  if (!rt.attendreEcriture(ecriture) && cible == Cible::Mutate && reponse.code == 200) {
    rt.avecEtat([](EtatHoteWifi &etat) { etat.disque_en_echec = true; });
    return refus(503, MESSAGE_DISQUE_EN_ECHEC);
  }
  // Compressed out of the lock; the shared part of a full snapshot once per revision.
  if (cible == Cible::Snapshot && reponse.code == 200 && requete.accepte_gzip) compresserReponse(reponse);
  return reponse;
}

} // namespace

// Every target by name, without a default: a target added to the table is a compile error
// (-Wswitch) here until it is given its handler, instead of reaching one by accident.
Reponse repondre(WifiRuntime &rt, const ContexteStatique &statique, const Requete &requete) {
  const Cible cible = routerRequete(requete.methode, requete.chemin);
  switch (cible) {
  case Cible::Options: return Reponse{204, std::string(TYPE_TEXTE), {}};
  case Cible::Statique: return servirStatique(statique, requete.chemin, requete.accepte_gzip);
  case Cible::MethodeRefusee: return Reponse{405, std::string(TYPE_TEXTE), "Method Not Allowed"};
  case Cible::Info:
  case Cible::Salt:
  case Cible::Rejoindre:
  case Cible::Login:
  case Cible::Logout:
  case Cible::Snapshot:
  case Cible::Mutate: return repondreApi(rt, requete, cible);
  }
  throw std::logic_error("cible de route inconnue");
}

namespace {

DebitMinimum debitMinimum(const LimitesConnexions &limites) { return {limites.debit_min, limites.grace_debit}; }

// The connection's slot is free again.
void oublier(Serveur::SuiviConnexions &suivi, std::intptr_t descripteur, const std::string &adresse)
    REQUIRES(suivi.verrou) {
  if (const auto it = suivi.ouvertes.find(descripteur); it != suivi.ouvertes.end()) {
    if (it->second.cedee) --suivi.cedees;
    suivi.ouvertes.erase(it);
  }
  if (--suivi.par_adresse[adresse] == 0) suivi.par_adresse.erase(adresse);
  --suivi.nombre;
}

void traiterConnexion(WifiRuntime &rt, Serveur::Tache &tache, Serveur::SuiviConnexions &suivi) {
  try {
    const LimitesConnexions &limites = rt.options().limites;
    if (preparerConnexion(tache.connexion, DELAI_E_S_CONNEXION)) {
      FluxSocket prise(tache.connexion, DELAI_E_S_CONNEXION);
      FluxDebit flux(prise, debitMinimum(limites), *tache.progres);
      auto requete = lireRequete(flux, DelaisRequete{limites.entete, limites.corps});
      flux.finLecture();
      // Below the minimum pace: closed without an answer, whatever part of it arrived.
      if (requete && !flux.tropLent()) {
        requete->adresse = tache.adresse;
        const Reponse reponse = repondre(rt, *tache.statique, *requete);
        flux.limiterDuree(limites.reponse);
        ecrireReponse(flux, reponse, requete->methode == "HEAD");
      }
    }
  } catch (const std::exception &) {
    // A bug or an exhausted system must not take the shell down with it; the peer sees a close.
  }
  {
    // Out of the list before the descriptor is closed, so that a cut never reaches a reused
    // one, and the slot is free by the time the peer sees the close.
    plateforme::Garde garde(suivi.verrou);
    oublier(suivi, tache.connexion.descripteur(), tache.adresse);
  }
  tache.connexion.fermer();
  tache.statique.reset();
  suivi.fin.reveillerTous();
}

// A connection thread: its first connection, then those handed to it while it waits, until
// it has waited DUREE_FIL_INACTIF for nothing or the server is destroyed. The destructor
// waits for every thread to leave, so the runtime outlives each use made here.
void filConnexions(WifiRuntime &rt, Serveur::Tache premiere, std::shared_ptr<Serveur::SuiviConnexions> suivi) {
  Serveur::Tache tache = std::move(premiere);
  for (;;) {
    traiterConnexion(rt, tache, *suivi);
    plateforme::Garde garde(suivi->verrou);
    ++suivi->libres;
    const auto echeance = std::chrono::steady_clock::now() + DUREE_FIL_INACTIF;
    while (!suivi->arret && suivi->file.empty())
      if (!suivi->travail.attendreJusqua(suivi->verrou, echeance)) break;
    // A connection waiting is always taken, even at destruction (it has been cut by then),
    // or it would never be released.
    if (!suivi->file.empty()) {
      tache = std::move(suivi->file.front());
      suivi->file.pop_front();
      continue;
    }
    --suivi->libres;
    --suivi->fils;
    suivi->fin.reveillerTous();
    return;
  }
}

} // namespace

Serveur::~Serveur() {
  m_en_marche = false;
  plateforme::Garde cycle(m_cycle);
  if (m_ecoute.joinable()) m_ecoute.join();
  // Connection threads hold a reference to the runtime: cut their connections, whatever
  // the devices are doing, so that each ends at once instead of at its deadline.
  plateforme::Garde garde(m_suivi->verrou);
  m_suivi->arret = true;
  m_suivi->travail.reveillerTous();
  for (const auto &[d, ouverte] : m_suivi->ouvertes) couperConnexion(d);
  while (m_suivi->nombre != 0 || m_suivi->fils != 0) m_suivi->fin.attendre(m_suivi->verrou);
}

void Serveur::definirSource(SourceActifs source) {
  plateforme::Garde cycle(m_cycle);
  m_source = std::move(source);
}

ResultatDemarrage Serveur::demarrer(std::uint16_t port) {
  plateforme::Garde cycle(m_cycle);
  const auto decrire = [this] {
    return m_rt.avecEtat([&](const EtatHoteWifi &etat) {
      return ResultatDemarrage{true, decrireEtatServeur(etat, true, m_rt.maintenant())};
    });
  };
  if (m_en_marche) return decrire();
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
  m_rt.avecEtat([&](EtatHoteWifi &etat) {
    etat.ip = ip;
    etat.port = *lie;
  });
  auto statique =
      std::make_shared<const ContexteStatique>(ContexteStatique{m_source, m_rt.options().dossier_developpement});
  m_en_marche = true;
  try {
    m_ecoute = std::thread(&Serveur::boucleAcceptation, this, std::move(*ecoute), std::move(statique));
  } catch (const std::system_error &e) {
    m_en_marche = false;
    return {false, std::string("Impossible d'ouvrir le port Wi-Fi local : ") + e.what()};
  }
  return decrire();
}

void Serveur::boucleAcceptation(Socket ecoute, std::shared_ptr<const ContexteStatique> statique) {
  using namespace std::chrono_literals;
  const LimitesConnexions &limites = m_rt.options().limites;
  while (m_en_marche) {
    if (!attendreConnexion(ecoute, ATTENTE_ECOUTE)) continue;
    // Everything pending is taken before waiting again.
    while (m_en_marche) {
      Socket connexion;
      const auto acceptation = accepter(ecoute, connexion);
      if (acceptation == Acceptation::RienEnAttente) break;
      if (acceptation == Acceptation::Erreur) {
        // Out of descriptors or memory: give the system a moment instead of spinning.
        std::this_thread::sleep_for(60ms);
        break;
      }
      std::string adresse = adresseDistante(connexion);
      auto progres = std::make_shared<ProgresRequete>(std::chrono::steady_clock::now());
      bool admise = false;
      {
        plateforme::Garde garde(m_suivi->verrou);
        std::size_t &depuisAdresse = m_suivi->par_adresse[adresse];
        // An address at its share is refused: cutting its own requests would gain nothing.
        admise = depuisAdresse < limites.par_adresse &&
                 (m_suivi->nombre - m_suivi->cedees < limites.simultanees || fairePlace());
        if (admise) {
          ++m_suivi->nombre;
          ++depuisAdresse;
          m_suivi->ouvertes.emplace(connexion.descripteur(), Ouverte{progres, false});
        } else if (depuisAdresse == 0) {
          m_suivi->par_adresse.erase(adresse);
        }
      }
      if (!admise) {
        m_rt.avecEtat([](EtatHoteWifi &etat) { ++etat.connexions_refusees; });
        connexion.fermer();
        continue;
      }
      const auto descripteur = connexion.descripteur();
      Tache tache{std::move(connexion), adresse, statique, std::move(progres)};
      if (!confier(tache)) {
        // No thread to serve it: the connection is dropped, the host goes on.
        plateforme::Garde garde(m_suivi->verrou);
        oublier(*m_suivi, descripteur, adresse);
        m_suivi->fin.reveillerTous();
      }
    }
  }
}

bool Serveur::fairePlace() {
  const DebitMinimum debit = debitMinimum(m_rt.options().limites);
  std::vector<Candidat> candidats;
  std::vector<std::map<std::intptr_t, Ouverte>::iterator> places;
  candidats.reserve(m_suivi->ouvertes.size());
  places.reserve(m_suivi->ouvertes.size());
  for (auto it = m_suivi->ouvertes.begin(); it != m_suivi->ouvertes.end(); ++it) {
    if (it->second.cedee) continue;
    const ProgresRequete &p = *it->second.progres;
    candidats.push_back(Candidat{p.debut, p.octets.load(), p.en_lecture.load()});
    places.push_back(it);
  }
  const int choisie = choisirCedante(candidats, debit, std::chrono::steady_clock::now());
  if (choisie < 0) return false;
  const auto it = places[static_cast<std::size_t>(choisie)];
  // Its thread sees the cut at once and frees the rest of the slot when it ends; the
  // descriptor stays open until then, as it is still in the list.
  it->second.cedee = true;
  ++m_suivi->cedees;
  couperConnexion(it->first);
  return true;
}

bool Serveur::confier(Tache &tache) {
  {
    plateforme::Garde garde(m_suivi->verrou);
    if (m_suivi->libres > 0) {
      --m_suivi->libres;
      m_suivi->file.push_back(std::move(tache));
      m_suivi->travail.reveillerUn();
      return true;
    }
    ++m_suivi->fils;
  }
  try {
    std::thread(filConnexions, std::ref(m_rt), std::move(tache), m_suivi).detach();
    return true;
  } catch (const std::system_error &) {
    plateforme::Garde garde(m_suivi->verrou);
    --m_suivi->fils;
    return false;
  }
}

} // namespace korval::lanhost
