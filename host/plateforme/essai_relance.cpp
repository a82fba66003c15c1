// Programme d'essai de la relance : « relancer <fichier> <arguments…> » se relance lui-même par
// relancerProgramme avec « enfant <fichier> <arguments…> » ; « enfant » écrit ses arguments
// dans <fichier>, un par ligne, tels qu'il les a reçus. Un fichier plutôt que la sortie
// standard : sous Windows le processus relancé n'hérite pas des tubes de son parent.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/relance.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "relancer") {
    std::vector<std::string> suite = args;
    suite[0] = "enfant";
    auto r = korvan::relancerProgramme(suite);
    if (!r) {
      std::fprintf(stderr, "%s\n", r.message().c_str());
      return 1;
    }
    return 0;  // Windows : le nouveau processus est lancé, celui-ci finit
  }
  if (args.size() >= 2 && args[0] == "enfant") {
    const auto final = korvan::systeme::cheminDepuisUtf8(args[1]);
    auto temporaire = final;
    temporaire += ".partiel";
    {
      std::ofstream f(temporaire, std::ios::binary);
      for (std::size_t i = 2; i < args.size(); ++i) f << args[i] << '\n';
      if (!f) return 3;
    }
    // Le fichier n'apparaît qu'entier : l'essai qui l'attend ne lit jamais une moitié.
    std::error_code ec;
    std::filesystem::rename(temporaire, final, ec);
    return ec ? 4 : 0;
  }
  return 2;
}
