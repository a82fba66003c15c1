// Outils communs des bancs du magasin : horloges (murale et processeur) et dossier temporaire
// effacé à la fin.
#pragma once

#include <time.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/commun/dossier_temporaire.h"

namespace korvan::banc {

using Chrono = std::chrono::steady_clock;

inline double secondesDepuis(Chrono::time_point debut) {
  return std::chrono::duration<double>(Chrono::now() - debut).count();
}

// Temps processeur du processus : moins sensible que la durée murale à la charge des autres.
inline double secondesProcesseur() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class Dossier {
 public:
  explicit Dossier(const std::string& prefixe) {
    chemin_ = creerDossierTemporaire(prefixe + "-");
  }
  ~Dossier() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  Dossier(const Dossier&) = delete;
  Dossier& operator=(const Dossier&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

}  // namespace korvan::banc
