// The application's files: the embedded table first, then the development directory.
// Application routes (no dot in the last segment) get the index page with the host marker.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "korval/actifs/type_mime.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "reponse.hh"

namespace korval::lanhost {

inline constexpr std::string_view MARQUEUR_HOTE_WIFI = R"(<meta name="korval-wifi-host" content="1" />)";

struct ContexteStatique {
  SourceActifs source;                         // may be empty
  std::filesystem::path dossier_developpement; // empty: no fallback
};

using actifs::typeMimeParExtension;
// A file stored as gzip goes as it is when `accepteGzip` (Content-Encoding: gzip), plain
// otherwise; both answers say they vary with Accept-Encoding.
Reponse servirStatique(const ContexteStatique &ctx, std::string_view chemin, bool accepteGzip = false);
// The index text with the marker before the first "</head>", or in front when there is none.
std::string insererMarqueur(std::string_view page);

} // namespace korval::lanhost
