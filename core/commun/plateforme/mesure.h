// Bancs seulement : mémoire de pointe du processus et mesure d'un processus enfant (durée
// murale, temps processeur, mémoire de pointe). Couture de plate-forme : mesure_posix.cpp
// (getrusage, posix_spawnp, wait4) et mesure_windows.cpp (GetProcessMemoryInfo, CreateProcessW,
// GetProcessTimes).
#pragma once

#include <string>
#include <vector>

namespace korvan::systeme {

// Pointe de mémoire résidente du processus, en Kio.
long pointeMemoireKio();

struct MesureProcessus {
  bool reussi = false;  // lancé et sorti avec le code 0
  double mur = 0, processeur = 0;
  long pointeKio = 0;
};

// Lance `arguments` (le premier cherché dans le PATH), attend sa fin et le mesure ; `silencieux`
// jette sa sortie standard.
MesureProcessus mesurerProcessus(const std::vector<std::string>& arguments, bool silencieux);

}  // namespace korvan::systeme
