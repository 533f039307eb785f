#include <string>
#include <string_view>

#include "korval/actifs/type_mime.hh"

namespace korval::actifs {
namespace {

bool finitPar(std::string_view nom, std::string_view suffixe) {
  if (nom.size() < suffixe.size()) return false;
  std::string_view fin = nom.substr(nom.size() - suffixe.size());
  for (std::size_t i = 0; i < fin.size(); ++i) {
    char c = fin[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffixe[i]) return false;
  }
  return true;
}

} // namespace

std::string typeMimeParExtension(std::string_view nom) {
  if (nom.size() < 3) return "application/octet-stream";
  if (nom.size() > 4 && finitPar(nom, ".html")) return "text/html; charset=utf-8";
  if (finitPar(nom, ".js") || finitPar(nom, ".mjs")) return "application/javascript; charset=utf-8";
  if (finitPar(nom, ".css")) return "text/css; charset=utf-8";
  if (finitPar(nom, ".svg")) return "image/svg+xml";
  if (finitPar(nom, ".png")) return "image/png";
  if (finitPar(nom, ".jpg") || finitPar(nom, ".jpeg")) return "image/jpeg";
  if (finitPar(nom, ".json")) return "application/json; charset=utf-8";
  if (finitPar(nom, ".woff2")) return "font/woff2";
  if (finitPar(nom, ".ico")) return "image/x-icon";
  return "application/octet-stream";
}

} // namespace korval::actifs
