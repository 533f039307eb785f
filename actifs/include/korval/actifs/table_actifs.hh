// The embedded asset table: the built web application compiled into the program
// (each file a gzip stream), shared by the desktop window's asset scheme and the LAN host.
// Paths have no leading "/" ("index.html", "icones/client.svg", "assets/index-XXXX.js").
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korval/actifs/type_mime.hh"

namespace korval::actifs {

struct Actif {
  std::string contenu;   // decompressed bytes
  std::string type_mime; // from typeMimeParExtension
};

// The entry at that path, decompressed; nullopt when the table has no such entry.
std::optional<Actif> lireActif(std::string_view chemin);

// The entry's bytes as stored, one gzip stream (RFC 1952) that a browser sending
// "Accept-Encoding: gzip" takes as it is; nullopt when the table has no such entry.
std::optional<std::string_view> lireActifGzip(std::string_view chemin);

// Every path of the table, in table order.
std::vector<std::string> cheminsActifs();

} // namespace korval::actifs
