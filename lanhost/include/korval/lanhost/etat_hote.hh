// The LAN host's state: everything the API serves and records. Every member is read and
// written only under WifiRuntime::verrou. JSON values are generic trees whose objects keep
// their members sorted by name, so every serialisation comes out in ascending byte order.
#pragma once
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace korval::lanhost {

struct EtatHoteWifi {
  std::string app_nom = "KORVAL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korval.app";
  nlohmann::json structure = nlohmann::json::object();
  nlohmann::json comptes = nlohmann::json::array();
  nlohmann::json invitations = nlohmann::json::array();
  std::map<std::string, nlohmann::json> tables; // table name -> array of records
  nlohmann::json tombstones = nlohmann::json::array();
  nlohmann::json sessions = nlohmann::json::array();
  nlohmann::json mutations = nlohmann::json::array();
  std::vector<std::string> applied_op_uuids;
  std::string ip = "127.0.0.1";
  std::uint16_t port = 47820;
  std::uint64_t revision = 1;
  bool comptes_maj = false;
  bool invitations_maj = false;
};

} // namespace korval::lanhost
