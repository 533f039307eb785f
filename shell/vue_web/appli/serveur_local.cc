#include "serveur_local.hh"

#include "reponse.hh"

namespace korval::vue_web {
namespace {

constexpr std::chrono::seconds DELAI_E_S{30};
constexpr std::chrono::milliseconds ATTENTE_ECOUTE{100};
// Only our own window talks to this server; more at once means something else is trying.
constexpr std::size_t CONNEXIONS_MAX = 64;

} // namespace

// Every response says Connection: close, since each connection carries one request. For HEAD the
// Content-Length of the body is sent, but not the body.
std::string texteReponse(const ReponseLocale &r, bool teteSeule) {
  std::string texte = "HTTP/1.1 " + std::to_string(r.statut) + " " +
                      std::string(lanhost::raisonHttp(static_cast<std::uint16_t>(r.statut))) + "\r\n";
  texte += "Content-Type: " + r.type_mime + "\r\n";
  texte += "Content-Length: " + std::to_string(r.corps.size()) + "\r\n";
  for (const auto &[nom, valeur] : r.entetes) texte += nom + ": " + valeur + "\r\n";
  texte += "Connection: close\r\n\r\n";
  if (!teteSeule) texte += r.corps;
  return texte;
}

// m_ecoute and m_port change only when every step succeeds.
bool ServeurLocal::ouvrir(std::uint16_t port, std::string &erreur) {
  auto ecoute = lanhost::ouvrirEcoute("127.0.0.1", port, erreur);
  if (!ecoute || !lanhost::rendreNonBloquant(*ecoute, erreur)) return false;
  const auto local = lanhost::portLocal(*ecoute, erreur);
  if (!local) return false;
  m_ecoute = std::move(*ecoute);
  m_port = *local;
  return true;
}

void ServeurLocal::demarrer(Traiter traiter) {
  m_traiter = std::move(traiter);
  m_fil = std::thread([this] { boucle(); });
}

void ServeurLocal::boucle() {
  for (;;) {
    {
      std::lock_guard verrou(m_arret_verrou);
      if (m_arret) return;
    }
    // attendreConnexion returns after ATTENTE_ECOUTE at the latest, so a stop asked by arreter is
    // seen within about 100 ms.
    if (!lanhost::attendreConnexion(m_ecoute, ATTENTE_ECOUTE)) continue;
    lanhost::Socket connexion;
    if (lanhost::accepter(m_ecoute, connexion) != lanhost::Acceptation::Connexion) continue;
    {
      std::lock_guard verrou(m_suivi->mutex);
      if (m_suivi->fils >= CONNEXIONS_MAX) continue; // closed as `connexion` goes
      ++m_suivi->fils;
      // The socket is listed before its thread starts, so that arreter can cut it even while its
      // read is still blocked.
      m_suivi->connexions.insert(connexion.descripteur());
    }
    // The thread holds the follow-up, not the server: the server waits for every thread in
    // arreter(), and the handler it calls belongs to the server's owner, alive until then.
    std::thread([suivi = m_suivi, traiter = &m_traiter, c = std::move(connexion)]() mutable {
      std::string ignoree;
      if (lanhost::preparerConnexion(c, DELAI_E_S)) {
        lanhost::FluxSocket flux(c, DELAI_E_S);
        LectureRequete lecture = lireRequeteLocale(flux);
        ReponseLocale reponse;
        if (lecture.etat == EtatLecture::Lue) {
          reponse = (*traiter)(lecture.requete);
        } else if (lecture.etat != EtatLecture::Fermee) {
          reponse.statut = lecture.etat == EtatLecture::TropGrande ? 413 : 400;
          reponse.type_mime = "text/plain; charset=utf-8";
          reponse.corps = "Requête refusée";
        }
        if (lecture.etat != EtatLecture::Fermee) flux.ecrire(texteReponse(reponse, lecture.requete.methode == "HEAD"));
      }
      std::lock_guard verrou(suivi->mutex);
      // The descriptor leaves the list before it is closed, all under the lock, so arreter never
      // cuts a descriptor number the system may already have handed out again.
      suivi->connexions.erase(c.descripteur());
      c.fermer();
      --suivi->fils;
      suivi->fin.notify_all();
    }).detach();
  }
}

void ServeurLocal::arreter() {
  {
    std::lock_guard verrou(m_arret_verrou);
    m_arret = true;
  }
  // The accepting thread is joined first, so that no connection is added once the open ones are
  // being cut.
  if (m_fil.joinable()) m_fil.join();
  std::unique_lock verrou(m_suivi->mutex);
  for (const auto d : m_suivi->connexions) lanhost::couperConnexion(d);
  // wait releases the mutex, letting each cut thread take it to end.
  m_suivi->fin.wait(verrou, [this] { return m_suivi->fils == 0; });
  m_ecoute.fermer();
}

} // namespace korval::vue_web
