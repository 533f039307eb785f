// Build-time generator of the embedded asset table: gzip-compresses every file under the
// web build folder into a C++ source of byte arrays (layout in src/entrees.hh). The gzip
// header carries no time or name, so the same folder always gives the same source.
// Usage: generer_table_actifs <dossier dist> <fichier .cc>
// A missing folder gives an empty table. The output is only rewritten when its text changes,
// so an unchanged build does not recompile the table.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "korval/actifs/table_actifs.hh"

namespace fs = std::filesystem;

namespace {

std::string lire(const fs::path &chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// One gzip member (RFC 1952) at the best compression, as a browser accepts it unchanged.
std::string compresser(const std::string &octets) {
  z_stream z{};
  // 15 + 16: the largest window, with a gzip header and trailer instead of zlib's.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("compression gzip impossible");
  std::string sortie(deflateBound(&z, static_cast<uLong>(octets.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(octets.data()));
  z.avail_in = static_cast<uInt>(octets.size());
  z.next_out = reinterpret_cast<Bytef *>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  const int r = deflate(&z, Z_FINISH);
  const auto taille = static_cast<std::size_t>(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("compression gzip impossible");
  sortie.resize(taille);
  return sortie;
}

std::string litteralC(const std::string &texte) {
  std::string s = "\"";
  for (char c : texte) {
    if (c == '"' || c == '\\') s += '\\';
    s += c;
  }
  return s + "\"";
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: generer_table_actifs <dossier dist> <fichier .cc>\n";
    return 2;
  }
  const fs::path dist = argv[1];
  const fs::path sortie = argv[2];
  try {
    std::vector<std::pair<std::string, fs::path>> fichiers;
    if (fs::is_directory(dist))
      for (const auto &e : fs::recursive_directory_iterator(dist))
        if (e.is_regular_file()) fichiers.emplace_back(fs::relative(e.path(), dist).generic_string(), e.path());
    std::sort(fichiers.begin(), fichiers.end());

    std::ostringstream cc;
    cc << "// Generated from the web build by generer_table_actifs; do not edit.\n"
       << "#include \"entrees.hh\"\n\nnamespace korval::actifs::detail {\nnamespace {\n";
    std::ostringstream entrees;
    for (std::size_t i = 0; i < fichiers.size(); ++i) {
      const std::string octets = lire(fichiers[i].second);
      const std::string compresse = compresser(octets);
      cc << "const unsigned char d" << i << "[] = {";
      for (std::size_t k = 0; k < compresse.size(); ++k) {
        if (k % 24 == 0) cc << "\n";
        cc << static_cast<unsigned>(static_cast<unsigned char>(compresse[k])) << ",";
      }
      cc << "\n};\n";
      entrees << "    {" << litteralC(fichiers[i].first) << ", "
              << litteralC(korval::actifs::typeMimeParExtension(fichiers[i].first)) << ", d" << i << ", "
              << compresse.size() << "u, " << octets.size() << "u},\n";
    }
    if (fichiers.empty()) {
      cc << "} // namespace\nconst EntreeActif *const ENTREES_ACTIFS = nullptr;\n";
    } else {
      cc << "const EntreeActif entrees[] = {\n"
         << entrees.str() << "};\n} // namespace\n"
         << "const EntreeActif *const ENTREES_ACTIFS = entrees;\n";
    }
    cc << "const std::size_t NB_ENTREES_ACTIFS = " << fichiers.size() << ";\n} // namespace korval::actifs::detail\n";

    const std::string texte = cc.str();
    if (fs::exists(sortie) && lire(sortie) == texte) return 0;
    const fs::path temporaire = sortie.string() + ".tmp";
    {
      std::ofstream f(temporaire, std::ios::binary | std::ios::trunc);
      f << texte;
      if (!f) throw std::runtime_error("écriture impossible : " + temporaire.string());
    }
    fs::rename(temporaire, sortie);
  } catch (const std::exception &e) {
    std::cerr << "generer_table_actifs : " << e.what() << "\n";
    return 1;
  }
  return 0;
}
