// Banc des voies de rendu (pas un test) : le PDF d'une fiche d'une rangée demandé par le
// Propriétaire, mesuré seul, puis pendant que quatre lecteurs demandent sans arrêt, par la route
// du réseau local (repondreDocumentWifi : plafond du texte, limite de temps, voie des
// collaborateurs), le pire document qu'elle accepte : 240 Kio d'un seul mot fait de lettres
// chargées de diacritiques combinants. Dernière ligne, la manière d'avant : le document du
// Propriétaire rendu sur la même voie (le même verrou) que ceux des lecteurs.
//
//   bench_voies_documents [repetitions=20]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/documents/moteur_texte.h"
#include "core/documents/rendu_pdf.h"
#include "host/lan/document_wifi.h"

namespace {

using namespace korvan;
using Horloge = std::chrono::steady_clock;

Json ficheUneRangee() {
  return Json{{"titre", "Commande client"},
              {"dateDocument", "03/02/2026"},
              {"structure", {{"nomOrganisme", "Menuiserie Kimbembe & Fils"}}},
              {"entetes", {"Rubrique", "Information enregistrée"}},
              {"lignes", {{"Client", "Awa N."}}},
              {"signable", true}};
}

// Le pire cas sous le plafond : des cellules d'un seul « mot » de 4 000 octets (e + accent
// aigu combinant, répétés), que la mise en page doit mesurer, réduire puis couper.
std::string demandePireCas() {
  std::string mot;
  while (mot.size() < 4000) mot += "e\xCC\x81";
  Json lignes = Json::array();
  for (int i = 0; i < 60; ++i) lignes.push_back({mot, mot.substr(0, 30)});
  return ecrireJson(Json{{"titre", "Liste"}, {"dateDocument", "03/02/2026"},
                         {"entetes", {"A", "B"}}, {"lignes", lignes}, {"signable", false}});
}

double centile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5))];
}

std::vector<double> mesurerProprietaire(int n, VoieRendu voie) {
  const Json d = ficheUneRangee();
  std::vector<double> ms;
  const VoieRenduDuFil v(voie);
  for (int i = 0; i < n; ++i) {
    const auto t0 = Horloge::now();
    auto r = rendreDemandePdf(d);
    ms.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - t0).count());
    if (!r) std::fprintf(stderr, "%s\n", r.message().c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ms;
}

void ligne(const char* phase, const std::vector<double>& ms) {
  std::printf("| %-52s | %4zu | %8.1f | %8.1f | %8.1f |\n", phase, ms.size(), centile(ms, 50), centile(ms, 95),
              ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 20;
  (void)mesurerProprietaire(2, VoieRendu::Poste);  // moteurs chargés avant la mesure
  (void)mesurerProprietaire(1, VoieRendu::Collaborateurs);
  const auto seul = mesurerProprietaire(n, VoieRendu::Poste);

  RequeteHttp requete;
  requete.methode = "POST";
  requete.chemin = "/api/wifi/document";
  requete.corps = demandePireCas();
  const Json compte{{"id", "c1"}, {"identifiant", "lecteur"}, {"role", "lecteur"}};
  std::atomic<bool> fin{false};
  std::atomic<int> rendus{0}, refus{0};
  std::vector<double> dureesLecteurs;
  std::mutex m;
  std::vector<std::thread> lecteurs;
  for (int i = 0; i < 4; ++i)
    lecteurs.emplace_back([&] {
      while (!fin.load()) {
        const auto t0 = Horloge::now();
        const ReponseHttp r = repondreDocumentWifi(compte, requete);
        const double d = std::chrono::duration<double, std::milli>(Horloge::now() - t0).count();
        (r.statut == 200 ? rendus : refus)++;
        std::lock_guard l(m);
        dureesLecteurs.push_back(d);
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto charge = mesurerProprietaire(n, VoieRendu::Poste);
  const auto avant = mesurerProprietaire(std::max(3, n / 4), VoieRendu::Collaborateurs);
  fin = true;
  for (auto& t : lecteurs) t.join();

  std::printf("\n## PDF d'une rangée du Propriétaire, quatre lecteurs demandant le pire document (%zu octets de demande)\n\n",
              requete.corps.size());
  std::printf("| phase | n | p50 (ms) | p95 (ms) | max (ms) |\n|---|---|---|---|---|\n");
  ligne("seul", seul);
  ligne("pendant les lecteurs (voie du poste)", charge);
  ligne("pendant les lecteurs, manière d'avant (même voie)", avant);
  std::printf("\nLecteurs : %d documents rendus, %d refusés (limite de temps) ; durée d'une demande p50 / p95 / max : "
              "%.0f / %.0f / %.0f ms\n",
              rendus.load(), refus.load(), centile(dureesLecteurs, 50), centile(dureesLecteurs, 95),
              dureesLecteurs.empty() ? 0.0 : *std::max_element(dureesLecteurs.begin(), dureesLecteurs.end()));
  return 0;
}
