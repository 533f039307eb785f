// The native command table: each command's name, its declared arguments and its handler.
// Arguments are checked against the declaration before a handler runs, so a handler only
// ever sees present, well-typed values. Nothing here knows about the web view.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korval::shell {

// A command's answer: a text, nothing, or a French error text.
struct ResultatCommande {
  bool ok = true;
  std::optional<std::string> valeur;
  std::string erreur;

  static ResultatCommande texte(std::string v) { return {true, std::move(v), {}}; }
  static ResultatCommande rien() { return {true, std::nullopt, {}}; }
  static ResultatCommande echec(std::string e) { return {false, std::nullopt, std::move(e)}; }
};

enum class TypeArgument {
  Texte,
  Booleen,
  Port, // integer 0–65535
};

struct DeclarationArgument {
  std::string nom;
  TypeArgument type;
};

// The checked arguments of one call. Accessors assume the declaration was honoured.
class ArgumentsAppel {
public:
  explicit ArgumentsAppel(nlohmann::json objet) : m_objet(std::move(objet)) {}
  std::string texte(const std::string &nom) const { return m_objet.at(nom).get<std::string>(); }
  bool booleen(const std::string &nom) const { return m_objet.at(nom).get<bool>(); }
  std::uint16_t port(const std::string &nom) const { return m_objet.at(nom).get<std::uint16_t>(); }

private:
  nlohmann::json m_objet;
};

using GestionnaireCommande = std::function<ResultatCommande(const ArgumentsAppel &)>;

// A call that passed the checks, ready to run on any thread (it holds its own arguments),
// or the refusal text when it did not.
struct AppelPrepare {
  std::optional<std::string> refus;
  std::function<ResultatCommande()> executer;
};

class TableCommandes {
public:
  // Replaces any command of the same name.
  void ajouter(std::string nom, std::vector<DeclarationArgument> arguments, GestionnaireCommande gestionnaire);
  bool contient(std::string_view nom) const;
  std::vector<std::string> noms() const;

  // Checks `arguments` (the JSON object of named arguments; null counts as {}) against the
  // declaration. Extra members are ignored. Never runs the handler.
  AppelPrepare preparer(std::string_view nom, const nlohmann::json &arguments) const;

  // preparer + run; a handler's exception becomes an error text instead of escaping.
  ResultatCommande invoquer(std::string_view nom, const nlohmann::json &arguments) const;

private:
  struct Entree {
    std::vector<DeclarationArgument> arguments;
    GestionnaireCommande gestionnaire;
  };
  std::map<std::string, Entree, std::less<>> m_commandes;
};

} // namespace korval::shell
