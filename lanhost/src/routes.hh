// The routing table: method (upper case) and decoded path to a handler. Pure, so the whole
// table is tested as data; serveur.cc binds each target to its handler.
#pragma once
#include <string_view>

namespace korval::lanhost {

enum class Cible { Options, Info, Salt, Login, Logout, Snapshot, Rejoindre, Mutate, Statique, MethodeRefusee };

Cible routerRequete(std::string_view methode, std::string_view chemin);

} // namespace korval::lanhost
