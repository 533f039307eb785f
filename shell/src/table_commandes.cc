// Argument checking happens here, once, so that every command refuses a bad call with the
// same message shape: the command's name and the argument's name.
#include "korval/shell/table_commandes.hh"

#include <exception>

namespace korval::shell {
namespace {

// Type names used only in refusal messages; "?" covers a value outside the enumeration.
const char *libelleType(TypeArgument type) {
  switch (type) {
  case TypeArgument::Texte: return "texte";
  case TypeArgument::Booleen: return "booléen";
  case TypeArgument::Port: return "entier de 0 à 65535";
  }
  return "?";
}

bool conforme(const nlohmann::json &valeur, TypeArgument type) {
  switch (type) {
  case TypeArgument::Texte: return valeur.is_string();
  case TypeArgument::Booleen: return valeur.is_boolean();
  // A port must be a JSON integer in 0–65535. 65536 and -1 are refused, and so is 80.0, since a
  // floating-point number is neither an unsigned nor an integer JSON number.
  case TypeArgument::Port:
    if (valeur.is_number_unsigned()) return valeur.get<std::uint64_t>() <= 65535;
    if (valeur.is_number_integer()) return valeur.get<std::int64_t>() >= 0 && valeur.get<std::int64_t>() <= 65535;
    return false;
  }
  return false;
}

} // namespace

void TableCommandes::ajouter(std::string nom, std::vector<DeclarationArgument> arguments,
                             GestionnaireCommande gestionnaire) {
  // Adding a name again replaces the earlier declaration and handler.
  m_commandes[std::move(nom)] = Entree{std::move(arguments), std::move(gestionnaire)};
}

bool TableCommandes::contient(std::string_view nom) const { return m_commandes.find(nom) != m_commandes.end(); }

std::vector<std::string> TableCommandes::noms() const {
  std::vector<std::string> resultat;
  for (const auto &[nom, _] : m_commandes) resultat.push_back(nom);
  return resultat;
}

AppelPrepare TableCommandes::preparer(std::string_view nom, const nlohmann::json &arguments) const {
  auto it = m_commandes.find(nom);
  if (it == m_commandes.end()) return {"Commande inconnue : " + std::string(nom), {}};
  const std::string &nomCommande = it->first;
  // Null counts as no arguments, but only a command that declares none can be called this way;
  // otherwise its first declared argument is reported missing.
  if (!arguments.is_null() && !arguments.is_object())
    return {"Commande " + nomCommande + " : les arguments doivent former un objet JSON.", {}};

  nlohmann::json retenus = nlohmann::json::object();
  // Arguments are checked in declaration order and only the first failure is reported. Only
  // declared arguments are kept, so extra keys never reach the handler.
  for (const auto &declaration : it->second.arguments) {
    auto trouve = arguments.is_object() ? arguments.find(declaration.nom) : arguments.end();
    if (!arguments.is_object() || trouve == arguments.end())
      return {"Commande " + nomCommande + " : argument « " + declaration.nom + " » manquant.", {}};
    if (!conforme(*trouve, declaration.type))
      return {"Commande " + nomCommande + " : argument « " + declaration.nom + " » invalide (" +
                  libelleType(declaration.type) + " attendu).",
              {}};
    retenus[declaration.nom] = *trouve;
  }

  // The closure keeps a pointer into the table, so the table must outlive every prepared call. The
  // command name and the checked arguments are copied in.
  const GestionnaireCommande *gestionnaire = &it->second.gestionnaire;
  return {std::nullopt, [gestionnaire, nomCommande, args = ArgumentsAppel(std::move(retenus))]() {
            // Any exception from the handler becomes a failed result naming the command, so the
            // caller never sees an exception.
            try {
              return (*gestionnaire)(args);
            } catch (const std::exception &e) {
              return ResultatCommande::echec("Erreur interne de la commande " + nomCommande + " : " + e.what());
            } catch (...) {
              return ResultatCommande::echec("Erreur interne de la commande " + nomCommande + ".");
            }
          }};
}

// Checks and runs the command at once, on the calling thread.
ResultatCommande TableCommandes::invoquer(std::string_view nom, const nlohmann::json &arguments) const {
  AppelPrepare appel = preparer(nom, arguments);
  if (appel.refus) return ResultatCommande::echec(*appel.refus);
  return appel.executer();
}

} // namespace korval::shell
