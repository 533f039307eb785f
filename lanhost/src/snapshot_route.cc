// The snapshot route as served: conditional (ETag / If-None-Match), and by changes when the
// device says which revision it holds (`depuis`, see delta.hh). The ETag names what the answer
// depends on: the start id, the revision and the caller's own account. The token is checked
// before anything is compared, as for any snapshot.
#include "snapshot_route.hh"

#include <charconv>

#include "delta.hh"

namespace korval::lanhost {

namespace {

std::string empreinte64(std::string_view texte) {
  std::uint64_t h = 14695981039346656037ull; // FNV-1a
  for (const char c : texte) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) s[static_cast<std::size_t>(i)] = HEX[h & 0xF];
  return s;
}

std::string_view rognerEspaces(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

} // namespace

std::string etiquetteSnapshot(const std::string &demarrage, std::uint64_t revision, std::string_view compte) {
  return "\"" + demarrage + "-" + std::to_string(revision) + "-" + empreinte64(compte) + "\"";
}

bool etiquetteCorrespond(std::string_view siAucun, std::string_view etiquette) {
  while (!siAucun.empty()) {
    const auto virgule = siAucun.find(',');
    std::string_view e = rognerEspaces(siAucun.substr(0, virgule));
    siAucun = virgule == std::string_view::npos ? std::string_view{} : siAucun.substr(virgule + 1);
    if (e == "*") return true;
    if (e.starts_with("W/")) e.remove_prefix(2); // If-None-Match compares weakly
    if (e == etiquette) return true;
  }
  return false;
}

std::optional<std::uint64_t> lireDepuis(std::string_view requete, std::string_view demarrage) {
  while (!requete.empty()) {
    const auto et = requete.find('&');
    const std::string_view parametre = requete.substr(0, et);
    requete = et == std::string_view::npos ? std::string_view{} : requete.substr(et + 1);
    const auto egal = parametre.find('=');
    if (egal == std::string_view::npos || decoderComposantUrl(parametre.substr(0, egal)) != "depuis") continue;
    const std::string valeur = decoderComposantUrl(parametre.substr(egal + 1));
    const auto point = valeur.find('.');
    if (point == std::string::npos || std::string_view(valeur).substr(0, point) != demarrage) return std::nullopt;
    std::uint64_t r = 0;
    const char *debut = valeur.data() + point + 1, *fin = valeur.data() + valeur.size();
    const auto [ptr, ec] = std::from_chars(debut, fin, r);
    if (ec != std::errc{} || ptr != fin || debut == fin) return std::nullopt;
    return r;
  }
  return std::nullopt;
}

Reponse routeSnapshotConditionnel(ContexteApi &ctx, const Requete &requete) {
  EtatHoteWifi &etat = ctx.etat;
  auto auth = authentifierSession(etat, requete.jeton, ctx.maintenant);
  if (!auth.ok) return refus(auth.code, auth.message);
  const std::string &demarrage = preparerJournal(etat);
  const std::string compte = serialiser(compteSansSecrets(auth.compte));
  const std::string etiquette = etiquetteSnapshot(demarrage, etat.revision, compte);
  const EntetesHttp entetes = {{"ETag", etiquette}, {"Vary", "Accept-Encoding"}};
  if (!requete.si_aucun.empty() && etiquetteCorrespond(requete.si_aucun, etiquette)) {
    Reponse r{304, std::string(TYPE_JSON), {}};
    r.entetes = entetes;
    return r;
  }
  const std::string demarrageJson = serialiser(Json(demarrage));
  if (const auto depuis = lireDepuis(requete.requete, demarrage))
    if (auto partie = partieDelta(etat, *depuis)) {
      Reponse r{200,
                std::string(TYPE_JSON),
                "{\"compte\":" + compte + ",\"delta\":true,\"demarrage\":" + demarrageJson + ",",
                {std::move(partie)}};
      r.entetes = entetes;
      return r;
    }
  // Members in serialisation order: compte, demarrage, ok, revision, then the shared parts.
  completerCacheSnapshot(etat);
  Reponse r{200, std::string(TYPE_JSON), "{\"compte\":", etat.cache.parties};
  r.corps += compte;
  r.corps += ",\"demarrage\":" + demarrageJson + ",\"ok\":true,\"revision\":" + std::to_string(etat.revision) +
             ",\"structure\":";
  r.entetes = entetes;
  return r;
}

} // namespace korval::lanhost
