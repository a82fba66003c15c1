// Banc de la lecture JSON bornée : temps de lecture d'objets de n membres et de tableaux de
// fiches, comparé, dans la même exécution, au lecteur ordonné de nlohmann (référence, dont la
// recherche linéaire des membres rend le coût quadratique) et à son lecteur non ordonné.
// Sortie : une ligne par cas, temps médian de 5 passages en millisecondes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/commun/json.h"

namespace {

// Garde le résultat vivant : l'optimiseur ne peut pas supprimer la lecture mesurée.
volatile std::size_t puits = 0;
template <class V>
void garder(const V& v) {
  puits = puits + v.size();
}

double medianeMs(const std::function<void()>& travail, int passages = 5) {
  std::vector<double> mesures;
  for (int i = 0; i < passages; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    travail();
    mesures.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count());
  }
  std::sort(mesures.begin(), mesures.end());
  return mesures[mesures.size() / 2];
}

std::string objetDeMembres(std::size_t n) {
  std::string t = "{";
  for (std::size_t i = 0; i < n; ++i) t += (i ? ",\"membre_" : "\"membre_") + std::to_string(i) + "\":" + std::to_string(i);
  return t + "}";
}

std::string tableauDeFiches(std::size_t n) {
  std::string t = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) t += ',';
    t += R"({"id":"f)" + std::to_string(i) +
         R"(","numero_commande":"CMD-ZTR-001","client":"Atelier du Pool","montant_total":240000,)"
         R"("statut":"en_cours","date_commande":"22/11/2026","version_enregistrement":3,"est_formation":false})";
  }
  return t + "]";
}

}  // namespace

int main() {
  using korvan::Json;
  korvan::LimitesJson sansPlafond;
  sansPlafond.membresMax = 10'000'000;
  std::printf("%-28s %10s %12s %14s %14s\n", "cas", "octets", "bornée (ms)", "ordonnée (ms)", "non ord. (ms)");
  for (std::size_t n : {1000u, 10000u, 30000u, 60000u}) {
    const std::string t = objetDeMembres(n);
    const double borne = medianeMs([&] { auto r = korvan::analyserJson(t, sansPlafond); if (r) garder(*r); });
    const double ordonne = medianeMs([&] { garder(Json::parse(t)); }, n > 10000 ? 1 : 5);
    const double nonOrdonne = medianeMs([&] { garder(nlohmann::json::parse(t)); });
    std::printf("objet de %-19zu %10zu %12.2f %14.2f %14.2f\n", n, t.size(), borne, ordonne, nonOrdonne);
  }
  for (std::size_t n : {1000u, 10000u, 30000u}) {
    const std::string t = tableauDeFiches(n);
    const double borne = medianeMs([&] { auto r = korvan::analyserJson(t); if (r) garder(*r); });
    const double ordonne = medianeMs([&] { garder(Json::parse(t)); });
    const double nonOrdonne = medianeMs([&] { garder(nlohmann::json::parse(t)); });
    std::printf("tableau de %-6zu fiches      %10zu %12.2f %14.2f %14.2f\n", n, t.size(), borne, ordonne, nonOrdonne);
  }
  // Corps de 4 Mio (plafond de l'API) à très nombreux membres : refusé au plafond de membres.
  std::string gros = objetDeMembres(180000);
  const double refus = medianeMs([&] { puits = puits + korvan::analyserJson(gros, korvan::kLimitesRequete).ok(); });
  std::printf("corps de %zu octets, 180 000 membres : refus en %.2f ms (%s)\n", gros.size(), refus,
              korvan::analyserJson(gros, korvan::kLimitesRequete).message().c_str());
  const std::string profond = std::string(4u << 20, '[');
  const double refusProfond = medianeMs([&] { puits = puits + korvan::analyserJson(profond, korvan::kLimitesRequete).ok(); });
  std::printf("4 Mio de « [ » : refus en %.3f ms\n", refusProfond);
  return 0;
}
