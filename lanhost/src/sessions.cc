// Sign-in, sessions and the snapshot answer: every route of the API but the change route.
// Called with the state lock held (see api.hh). Every session a route changes is noted for
// the next state-file write, which carries it.
#include <algorithm>

#include "api.hh"
#include "garde.hh"
#include "index_sessions.hh"
#include "limiteur.hh"
#include "requete.hh"
#include "systeme.hh"

namespace korval::lanhost {

namespace {

constexpr std::string_view LIBELLE_APPAREIL_DEFAUT = "Appareil collaborateur";

Json corpsObjet(std::string_view corps) {
  auto j = analyserCorps(corps);
  if (j && j->is_object()) return std::move(*j);
  return Json::object();
}

std::string identifiantNormalise(std::string_view texte) { return minusculesUnicode(rogner(texte)); }

// Works on the const and the mutable account list alike.
template <class Comptes> auto compteParIdentifiant(Comptes &comptes, const std::string &identifiantMinuscule) {
  decltype(&*comptes.begin()) trouve = nullptr;
  for (auto &c : comptes)
    if (minusculesUnicode(lireTexte(c, "identifiant")) == identifiantMinuscule) {
      trouve = &c;
      break;
    }
  return trouve;
}

const Json *compteParId(const EtatHoteWifi &etat, const std::string &id) {
  for (const auto &c : etat.comptes)
    if (c.is_object() && c.contains("id") && c["id"].is_string() && c["id"].get<std::string>() == id) return &c;
  return nullptr;
}

bool aMotDePasse(const Json &compte) { return !lireTexte(compte, "mot_de_passe_hash_hex").empty(); }

std::string roleSession(const Json &compte) {
  return compte.is_object() && compte.contains("role") && compte["role"].is_string() ? compte["role"].get<std::string>()
                                                                                     : std::string("operateur");
}

// A token, PIN hash or password hash held by the host; an empty stored value never matches.
bool secretCorrespond(std::string_view stocke, std::string_view recu) {
  return !stocke.empty() && egauxTempsConstant(stocke, recu);
}

std::uint64_t positif(std::int64_t ms) { return ms < 0 ? 0 : static_cast<std::uint64_t>(ms); }

} // namespace

Json compteSansSecrets(const Json &compte) {
  Json copie = compte;
  if (copie.is_object()) {
    copie.erase("sel_hex");
    copie.erase("pin_hash_hex");
    copie.erase("mot_de_passe_hash_hex");
  }
  return copie;
}

Json sessionsActives(const EtatHoteWifi &etat, std::int64_t maintenant) {
  const std::uint64_t t = positif(maintenant);
  Json actives = Json::array();
  for (const auto &s : etat.sessions) {
    if (estVrai(s, "revoquee")) continue;
    const auto expire = membreEntierNonNegatif(s, "expire_le_ms");
    const auto activite = membreEntierNonNegatif(s, "derniere_activite_ms");
    if (!expire || *expire <= t || !activite) continue;
    if (*activite < t && t - *activite > static_cast<std::uint64_t>(DUREE_INACTIVITE_WIFI_MS)) continue;
    actives.push_back(s);
  }
  return actives;
}

std::string decrireEtatServeur(const EtatHoteWifi &etat, bool actif, std::int64_t maintenant) {
  const std::string url = actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string();
  return serialiser(Json{{"actif", actif},
                         {"ecriture_impossible", etat.disque_en_echec},
                         {"ip", etat.ip},
                         {"port", etat.port},
                         {"revision", etat.revision},
                         {"sessions", sessionsActives(etat, maintenant)},
                         {"tentatives", tentativesAMontrer(etat)},
                         {"url_base", url}});
}

std::string genererJeton() {
  unsigned char octets[32];
  remplirAleatoire(octets, sizeof octets);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string jeton;
  jeton.reserve(64);
  for (const unsigned char o : octets) {
    jeton += HEX[o >> 4];
    jeton += HEX[o & 0x0F];
  }
  return jeton;
}

Authentification authentifierSession(EtatHoteWifi &etat, std::string_view jeton, std::int64_t maintenant) {
  const auto refuse = [](std::string message) { return Authentification{false, {}, 401, std::move(message)}; };
  if (jeton.empty()) return refuse("Jeton de session manquant.");
  const auto trouvees = sessionsDuJeton(etat, jeton);
  if (trouvees.empty()) return refuse("Session inconnue ou expirée.");
  const std::size_t position = trouvees.front();
  Json *session = &etat.sessions[position];
  if (estVrai(*session, "revoquee")) return refuse("Session révoquée par le Propriétaire.");
  const std::uint64_t t = positif(maintenant);
  if (membreEntierNonNegatif(*session, "expire_le_ms").value_or(0) < t) {
    (*session)["revoquee"] = true;
    marquerSession(etat, position);
    return refuse("Session expirée (durée maximale de 24 heures atteinte).");
  }
  const auto activite = membreEntierNonNegatif(*session, "derniere_activite_ms");
  const std::uint64_t inactivite = !activite ? t : (*activite > t ? 0 : t - *activite);
  if (inactivite > static_cast<std::uint64_t>(DUREE_INACTIVITE_WIFI_MS)) {
    (*session)["revoquee"] = true;
    marquerSession(etat, position);
    return refuse("Session expirée après 5 minutes d'inactivité.");
  }
  const Json *compte = compteParId(etat, lireTexte(*session, "compte_id"));
  if (!compte) return refuse("Compte collaborateur introuvable.");
  if (!estVrai(*compte, "actif")) {
    (*session)["revoquee"] = true;
    marquerSession(etat, position);
    return refuse("Ce compte a été révoqué par le Propriétaire.");
  }
  (*session)["derniere_activite_ms"] = t;
  marquerSession(etat, position);
  return Authentification{true, *compte, 200, {}};
}

Reponse routeInfo(const EtatHoteWifi &etat) {
  const auto it = etat.structure.is_object() ? etat.structure.find("nomOrganisme") : etat.structure.end();
  const std::string nom = it != etat.structure.end() && it->is_string() ? it->get<std::string>() : "Mon Entreprise";
  return reponseJson(200, Json{{"app_nom", etat.app_nom},
                               {"app_version", etat.app_version},
                               {"mode_principal", true},
                               {"revision", etat.revision},
                               {"structure_nom", nom}});
}

Reponse routeSalt(EtatHoteWifi &etat, std::string_view requete, const std::string &adresse, std::int64_t maintenant) {
  std::string valeur;
  std::size_t debut = 0;
  while (debut <= requete.size()) {
    auto fin = requete.find('&', debut);
    if (fin == std::string_view::npos) fin = requete.size();
    const std::string_view morceau = requete.substr(debut, fin - debut);
    debut = fin + 1;
    const auto egal = morceau.find('=');
    if (egal == std::string_view::npos) continue;
    if (morceau.substr(0, egal) == "identifiant") {
      valeur = decoderComposantUrl(morceau.substr(egal + 1));
      break;
    }
  }
  const std::string cherche = identifiantNormalise(valeur);
  // A blocked device learns it before it spends its time hashing a PIN. The account's own
  // limits are left to the sign-in, which knows whether the device has signed in before.
  if (auto r = refusSel(etat, adresse, maintenant)) return std::move(*r);
  const Json *compte = compteParIdentifiant(etat.comptes, cherche);
  // An unknown identifier is answered as an account without password nor first access,
  // with a salt that stays the same, so that the answer tells nobody which accounts exist.
  if (!compte)
    return reponseJson(200, Json{{"a_mot_de_passe", false},
                                 {"ok", true},
                                 {"premier_acces", false},
                                 {"sel_hex", selDeSubstitution(etat, cherche)}});
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte a été révoqué par le Propriétaire.");
  return reponseJson(200, Json{{"a_mot_de_passe", aMotDePasse(*compte)},
                               {"ok", true},
                               {"premier_acces", estVrai(*compte, "premier_acces")},
                               {"sel_hex", lireTexte(*compte, "sel_hex")}});
}

Reponse routeRejoindre(ContexteApi &ctx, std::string_view corps) {
  EtatHoteWifi &etat = ctx.etat;
  const Json body = corpsObjet(corps);
  const std::string code(rogner(lireTexte(body, "code")));
  Json *invitation = nullptr;
  for (auto &inv : etat.invitations)
    if (!code.empty() && inv.is_object() && lireTexte(inv, "code") == code) {
      invitation = &inv;
      break;
    }
  if (!invitation) return refus(404, "Code d'invitation introuvable sur l'appareil maître.");
  const std::string statut = lireTexte(*invitation, "statut");
  if (statut == "consommee") return refus(400, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return refus(400, "Cette invitation a été annulée.");
  const auto expire = membreEntierNonNegatif(*invitation, "expire_le_ms");
  if (expire && *expire != 0 && *expire < positif(ctx.maintenant)) {
    (*invitation)["statut"] = "expiree";
    etat.invitations_maj = true;
    return refus(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  const std::string collaborateur = lireTexte(*invitation, "collaborateur_id");
  const std::string identifiant = minusculesUnicode(lireTexte(*invitation, "identifiant"));
  const Json *compte = nullptr;
  for (const auto &c : etat.comptes) {
    const bool parId = !collaborateur.empty() && c.is_object() && c.contains("id") && c["id"].is_string() &&
                       c["id"].get<std::string>() == collaborateur;
    const bool parIdentifiant = !identifiant.empty() && minusculesUnicode(lireTexte(c, "identifiant")) == identifiant;
    if (parId || parIdentifiant) {
      compte = &c;
      break;
    }
  }
  if (!compte) return refus(404, "Compte collaborateur associé introuvable.");
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  etat.invitations_maj = true;
  return reponseJson(200, Json{{"a_mot_de_passe", aMotDePasse(*compte)},
                               {"identifiant", lireTexte(*compte, "identifiant")},
                               {"nom_complet", lireTexte(*compte, "nom_complet")},
                               {"ok", true},
                               {"premier_acces", estVrai(*compte, "premier_acces")},
                               {"role", roleSession(*compte)},
                               {"sel_hex", lireTexte(*compte, "sel_hex")}});
}

Reponse routeLogin(ContexteApi &ctx, std::string_view corps) {
  EtatHoteWifi &etat = ctx.etat;
  const Json body = corpsObjet(corps);
  const std::string identifiant = identifiantNormalise(lireTexte(body, "identifiant"));
  Json *compte = compteParIdentifiant(etat.comptes, identifiant);
  const auto libelle = body.find("device_label");
  const std::string appareil = libelle != body.end() && libelle->is_string()
                                   ? premiersCaracteres(libelle->get<std::string>(), LONGUEUR_MAX_LIBELLE_APPAREIL)
                                   : std::string(LIBELLE_APPAREIL_DEFAUT);
  // A device credential issued to this account makes the attempt the device's own.
  const Tentative tentative{
      identifiant, ctx.adresse,
      compte ? appareilDuJeton(etat, lireTexte(*compte, "id"), lireTexte(body, "jeton_appareil")) : std::string(),
      appareil, compte && invitationOuverte(etat, *compte, lireTexte(body, "code_invite"), ctx.maintenant)};
  if (auto r = refusConnexion(etat, tentative, ctx.maintenant)) return std::move(*r);
  // An unknown identifier fails as a wrong PIN would: the answer names no account.
  if (!compte) {
    noterEchec(etat, tentative, ctx.maintenant);
    return refus(401, "Code PIN incorrect.");
  }
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");
  const std::string pin = lireTexte(body, "pin_hash_hex");
  if (pin.empty() || !secretCorrespond(lireTexte(*compte, "pin_hash_hex"), pin)) {
    noterEchec(etat, tentative, ctx.maintenant);
    return refus(401, "Code PIN incorrect.");
  }
  const std::string mdpStocke = lireTexte(*compte, "mot_de_passe_hash_hex");
  if (!mdpStocke.empty() && !egauxTempsConstant(mdpStocke, lireTexte(body, "mot_de_passe_hash_hex"))) {
    noterEchec(etat, tentative, ctx.maintenant);
    return refus(401, "Mot de passe incorrect.");
  }
  if (estVrai(*compte, "premier_acces")) {
    const std::string sel = lireTexte(body, "nouveau_sel_hex"), nouveauPin = lireTexte(body, "nouveau_pin_hash_hex"),
                      nouveauMdp = lireTexte(body, "nouveau_mdp_hash_hex");
    if (sel.empty() || nouveauPin.empty() || nouveauMdp.empty())
      return refus(400, "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
                        "votre nouveau PIN à 6 chiffres.");
    (*compte)["sel_hex"] = sel;
    (*compte)["pin_hash_hex"] = nouveauPin;
    (*compte)["mot_de_passe_hash_hex"] = nouveauMdp;
    (*compte)["premier_acces"] = false;
    etat.comptes_maj = true;
  }
  const std::string codeInvite(rogner(lireTexte(body, "code_invite")));
  if (!codeInvite.empty()) {
    bool trouve = false;
    for (auto &inv : etat.invitations)
      if (inv.is_object() && lireTexte(inv, "code") == codeInvite) {
        inv["statut"] = "consommee";
        trouve = true;
      }
    if (trouve) etat.invitations_maj = true;
  }
  const std::uint64_t t = positif(ctx.maintenant);
  const std::string jeton = genererJeton();
  elaguerSessions(etat, ctx.maintenant);
  fairePlaceSession(etat, lireTexte(*compte, "id"), ctx.maintenant);
  etat.sessions.push_back(Json{{"compte_id", lireTexte(*compte, "id")},
                               {"cree_le_ms", t},
                               {"derniere_activite_ms", t},
                               {"device_label", appareil},
                               {"expire_le_ms", t + static_cast<std::uint64_t>(DUREE_SESSION_MS)},
                               {"identifiant", lireTexte(*compte, "identifiant")},
                               {"nom_complet", lireTexte(*compte, "nom_complet")},
                               {"revoquee", false},
                               {"role", roleSession(*compte)},
                               {"token", jeton}});
  marquerSession(etat, etat.sessions.size() - 1);
  noterSucces(etat, tentative);
  if (ctx.enregistrer) ctx.enregistrer();
  return reponseJson(
      200, Json{{"compte", compteSansSecrets(*compte)},
                {"jeton_appareil", tentative.appareil.empty() ? emettreJetonAppareil(etat, lireTexte(*compte, "id"))
                                                              : lireTexte(body, "jeton_appareil")},
                {"ok", true},
                {"revision", etat.revision},
                {"structure", etat.structure},
                {"token", jeton}});
}

bool revoquerSession(EtatHoteWifi &etat, std::string_view jeton) {
  const auto trouvees = sessionsDuJeton(etat, jeton);
  for (const std::size_t i : trouvees) {
    if (!etat.sessions[i].is_object()) continue;
    etat.sessions[i]["revoquee"] = true;
    marquerSession(etat, i);
  }
  return !trouvees.empty();
}

Reponse routeLogout(ContexteApi &ctx, std::string_view jeton) {
  // A token that ends nothing leaves nothing to record: anonymous logouts cost no write.
  if (revoquerSession(ctx.etat, jeton) && ctx.enregistrer) ctx.enregistrer();
  return reponseJson(200, Json{{"ok", true}});
}

Reponse routeSnapshot(ContexteApi &ctx, std::string_view jeton) {
  auto auth = authentifierSession(ctx.etat, jeton, ctx.maintenant);
  if (!auth.ok) return refus(auth.code, auth.message);
  // Members in serialisation order: compte, ok, revision, then the shared parts.
  completerCacheSnapshot(ctx.etat);
  Reponse r{200, std::string(TYPE_JSON), "{\"compte\":", ctx.etat.cache.parties};
  r.corps += serialiser(compteSansSecrets(auth.compte));
  r.corps += ",\"ok\":true,\"revision\":" + std::to_string(ctx.etat.revision) + ",\"structure\":";
  return r;
}

} // namespace korval::lanhost
