// Banc du rendu PDF du cœur : une demande de document A4 lue d'un fichier JSON, rendue
// plusieurs fois ; affiche une ligne JSON (médiane en ms, pages, octets, mémoire de pointe).
// Une mesure, jamais un test : voir README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/plateforme/mesure.h"
#include "core/documents/rendu_pdf.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage : bench_documents demande.json [répétitions]\n";
    return 2;
  }
  std::ifstream f(argv[1], std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const auto demande = korvan::Json::parse(s.str());
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<double> durees;
  std::size_t pages = 0;
  std::size_t octets = 0;
  for (int i = 0; i < repetitions; ++i) {
    const auto debut = std::chrono::steady_clock::now();
    auto r = korvan::rendreDemandePdf(demande);
    const auto fin = std::chrono::steady_clock::now();
    if (!r) {
      std::cerr << r.message() << "\n";
      return 1;
    }
    pages = r->pages;
    octets = r->octets.size();
    durees.push_back(std::chrono::duration<double, std::milli>(fin - debut).count());
  }
  std::sort(durees.begin(), durees.end());
  std::printf("{\"moteur\":\"coeur\",\"ms\":%.1f,\"pages\":%zu,\"octets\":%zu,\"pointeMio\":%.1f}\n", durees[durees.size() / 2], pages, octets,
              static_cast<double>(korvan::systeme::pointeMemoireKio()) / 1024.0);
  return 0;
}
