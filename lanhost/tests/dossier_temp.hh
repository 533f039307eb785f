// A fresh temporary folder per test, removed at the end.
#pragma once
#include "prise_test.hh"
#include <atomic>
#include <filesystem>
#include <string>

namespace korval::lanhost::test {

struct DossierTemp {
  std::filesystem::path chemin;
  DossierTemp() {
    static std::atomic<int> n{0};
    chemin = std::filesystem::temp_directory_path() /
             ("korval-lanhost-" + std::to_string(idProcessus()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(chemin);
    std::filesystem::create_directories(chemin);
  }
  ~DossierTemp() {
    std::error_code ec;
    std::filesystem::remove_all(chemin, ec);
  }
};

} // namespace korval::lanhost::test
