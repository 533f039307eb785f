// Build-time generator of the lower-case table (layout in src/casse.hh) from Unicode's own
// data files, so that lowering gives the same result on every system whatever it ships:
//   UnicodeData.txt            simple lower-case mappings (field 13)
//   SpecialCasing.txt          unconditional full mappings (İ -> i + U+0307); the language
//                              rules and Final_Sigma's context are not table entries
//   DerivedCoreProperties.txt  Cased and Case_Ignorable, the context of the final sigma
// Usage: generer_table_casse <dossier des données Unicode> <fichier .cc>
// The output is only rewritten when its text changes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> champs(const std::string &ligne) {
  std::vector<std::string> r;
  std::string c;
  std::istringstream flux(ligne.substr(0, ligne.find('#')));
  while (std::getline(flux, c, ';')) {
    const auto debut = c.find_first_not_of(' ');
    const auto fin = c.find_last_not_of(' ');
    r.push_back(debut == std::string::npos ? "" : c.substr(debut, fin - debut + 1));
  }
  return r;
}

std::vector<std::uint32_t> points(const std::string &texte) {
  std::vector<std::uint32_t> r;
  std::istringstream flux(texte);
  std::string p;
  while (flux >> p) r.push_back(static_cast<std::uint32_t>(std::stoul(p, nullptr, 16)));
  return r;
}

std::ifstream ouvrir(const fs::path &chemin) {
  std::ifstream f(chemin);
  if (!f) throw std::runtime_error("lecture impossible : " + chemin.string());
  return f;
}

// Ranges of the code points having `propriete`, merged where they touch.
std::vector<std::pair<std::uint32_t, std::uint32_t>> plages(const fs::path &fichier, const std::string &propriete) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> r;
  auto f = ouvrir(fichier);
  for (std::string ligne; std::getline(f, ligne);) {
    const auto c = champs(ligne);
    if (c.size() < 2 || c[1] != propriete) continue;
    const auto separateur = c[0].find("..");
    const auto debut = static_cast<std::uint32_t>(std::stoul(c[0].substr(0, separateur), nullptr, 16));
    const auto fin = separateur == std::string::npos
                         ? debut
                         : static_cast<std::uint32_t>(std::stoul(c[0].substr(separateur + 2), nullptr, 16));
    if (!r.empty() && r.back().second + 1 == debut)
      r.back().second = fin;
    else
      r.emplace_back(debut, fin);
  }
  return r;
}

std::string lire(const fs::path &chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: generer_table_casse <dossier des données Unicode> <fichier .cc>\n";
    return 2;
  }
  const fs::path donnees = argv[1];
  const fs::path sortie = argv[2];
  try {
    // Code point -> its full lower-case mapping, only where it differs from the code point.
    std::map<std::uint32_t, std::vector<std::uint32_t>> minuscules;
    auto ud = ouvrir(donnees / "UnicodeData.txt");
    for (std::string ligne; std::getline(ud, ligne);) {
      const auto c = champs(ligne);
      if (c.size() > 13 && !c[13].empty())
        minuscules[static_cast<std::uint32_t>(std::stoul(c[0], nullptr, 16))] = points(c[13]);
    }
    auto sc = ouvrir(donnees / "SpecialCasing.txt");
    for (std::string ligne; std::getline(sc, ligne);) {
      const auto c = champs(ligne);
      // code; lower; title; upper; [conditions;] — entries with conditions are not the root rule.
      if (c.size() < 4 || (c.size() > 4 && !c[4].empty())) continue;
      const auto point = static_cast<std::uint32_t>(std::stoul(c[0], nullptr, 16));
      const auto bas = points(c[1]);
      if (bas.size() == 1 && bas[0] == point)
        minuscules.erase(point);
      else
        minuscules[point] = bas;
    }

    std::ostringstream cc;
    cc << "// Generated from Unicode's data files by generer_table_casse; do not edit.\n"
       << "#include \"casse.hh\"\n\nnamespace korval::lanhost::casse {\n\n"
       << "const Minuscule MINUSCULES[] = {\n";
    for (const auto &[point, bas] : minuscules) {
      if (bas.size() > 3) throw std::runtime_error("correspondance de plus de trois points");
      cc << "    {0x" << std::hex << point << ", {";
      for (std::size_t i = 0; i < 3; ++i) cc << (i ? ", " : "") << "0x" << (i < bas.size() ? bas[i] : 0u);
      cc << "}},\n" << std::dec;
    }
    cc << "};\nconst std::size_t NB_MINUSCULES = " << minuscules.size() << ";\n\n";
    const fs::path proprietes = donnees / "DerivedCoreProperties.txt";
    for (const auto &[nom, propriete] : {std::pair{"CASSE", "Cased"}, std::pair{"IGNORABLES", "Case_Ignorable"}}) {
      const auto p = plages(proprietes, propriete);
      if (p.empty()) throw std::runtime_error(std::string("propriété absente : ") + propriete);
      cc << "const Plage " << nom << "[] = {\n";
      for (const auto &[debut, fin] : p) cc << "    {0x" << std::hex << debut << ", 0x" << fin << "},\n" << std::dec;
      cc << "};\nconst std::size_t NB_" << nom << " = " << p.size() << ";\n\n";
    }
    cc << "} // namespace korval::lanhost::casse\n";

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
    std::cerr << "generer_table_casse : " << e.what() << "\n";
    return 1;
  }
  return 0;
}
