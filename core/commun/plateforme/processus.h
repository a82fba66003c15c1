// Processus enfant dont la sortie standard arrive par un tube, tué brutalement sur demande
// (SIGKILL, TerminateProcess) : l'essai de résistance aux pannes s'en sert. Couture de
// plate-forme : processus_posix.cpp (fork, exec) et processus_windows.cpp (CreateProcessW).
// Objet à propriétaire unique, non partagé entre fils.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan::systeme {

class ProcessusEnfant {
 public:
  // Arguments en UTF-8 ; erreur : lancement impossible (texte français).
  static Resultat<std::unique_ptr<ProcessusEnfant>> lancer(const std::filesystem::path& programme,
                                                           const std::vector<std::string>& arguments);
  virtual ~ProcessusEnfant() = default;
  // Ajoute à `lu` ce qui arrive dans le délai (au plus) ; faux à la fin du tube.
  virtual bool lire(std::string& lu, std::chrono::microseconds delai) = 0;
  // Tue le processus sans lui laisser finir quoi que ce soit, attend sa fin puis lit ce qui
  // restait dans le tube. Vrai s'il vivait encore (il n'était pas sorti de lui-même).
  virtual bool tuer(std::string& lu) = 0;
};

}  // namespace korvan::systeme
