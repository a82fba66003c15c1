// Boucles de pannes entières : chaque rang N de chaque écriture, pour chaque genre de panne
// (passagère, persistante, disque plein). Affiche, par scénario, les étapes couvertes, les
// essais, les pannes injectées, les échecs annoncés, puis chaque défaut trouvé.
// Usage : bench_pannes [pas] [scénario…]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/sync/essai/boucle_pannes.h"

int main(int argc, char** argv) {
  korvan::essai::OptionsBoucle o;
  if (argc > 1) o.pas = std::max(1L, std::strtol(argv[1], nullptr, 10));
  for (int i = 2; i < argc; ++i) o.seulement.emplace_back(argv[i]);
  const auto bilan = korvan::essai::bouclerPannes(o);
  long long essais = 0, pannes = 0, etapes = 0;
  std::printf("%-40s %8s %8s %8s %8s\n", "scénario", "étapes", "essais", "pannes", "annoncés");
  for (const auto& s : bilan.scenarios) {
    std::printf("%-40s %8lld %8lld %8lld %8lld\n", s.nom.c_str(), static_cast<long long>(s.etapes),
                static_cast<long long>(s.essais), static_cast<long long>(s.pannes),
                static_cast<long long>(s.echecsAnnonces));
    essais += s.essais;
    pannes += s.pannes;
    etapes += s.etapes;
  }
  std::printf("total : %lld étapes, %lld essais, %lld pannes injectées, %zu défaut(s)\n", etapes, essais, pannes,
              bilan.defauts.size());
  for (const auto& d : bilan.defauts) std::printf("DÉFAUT : %s\n", d.c_str());
  return bilan.defauts.empty() ? 0 : 1;
}
