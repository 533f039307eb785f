// Build-time generator of the embedded asset table: brotli-compresses every file under the
// web build folder into a C++ source of byte arrays (layout in src/entrees.hh).
// Usage: generer_table_actifs <dossier dist> <fichier .cc>
// A missing folder gives an empty table. The output is only rewritten when its text changes,
// so an unchanged build does not recompile the table.
#include <brotli/encode.h>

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

std::string compresser(const std::string &octets) {
  std::size_t taille = BrotliEncoderMaxCompressedSize(octets.size());
  if (taille == 0) taille = octets.size() + 1024;
  std::string sortie(taille, '\0');
  if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, octets.size(),
                             reinterpret_cast<const std::uint8_t *>(octets.data()), &taille,
                             reinterpret_cast<std::uint8_t *>(sortie.data())))
    throw std::runtime_error("compression brotli impossible");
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
