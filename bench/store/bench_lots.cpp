// Banc de l'import par lots (mesure, pas un test) : les mêmes fiches écrites une à une par
// enregistrerFiche (une transaction et un fdatasync chacune, ce que fait l'import ligne par
// ligne) puis par enregistrerFiches en lots, chacune dans une base neuve du même dossier
// temporaire. Les deux bases sont contrôlées ensuite : autant de fiches, journal intact d'une
// entrée par fiche.
//
//   bench_store_lots [fiches=5000] [taille du lot=250]
//
// TMPDIR choisit le disque (TMPDIR=/dev/shm : sans coût de fdatasync, reste le logiciel).
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/commun/horloge.h"
#include "bench/store/outils_banc.h"
#include "core/store/base_donnees.h"

namespace {

using korvan::banc::Chrono;
using korvan::banc::Dossier;
using korvan::banc::secondesDepuis;
using korvan::banc::secondesProcesseur;

constexpr const char* kTable = "commandes_menuiserie";

// Une ligne d'import typique : une commande de menuiserie.
korvan::Json ficheImportee(std::size_t i) {
  return korvan::Json{{"numero_commande", "CMD-" + std::to_string(10000 + i)},
                      {"date_commande", "2026-11-" + std::to_string(10 + i % 18)},
                      {"nom_client", "Client " + std::to_string(i % 379)},
                      {"designation", "Porte isoplane 83 x 204, chambranle sapelli"},
                      {"quantite", 1 + static_cast<int>(i % 7)},
                      {"prix_unitaire", 85000 + static_cast<int>(i % 13) * 2500},
                      {"observations", "Livraison à Bacongo, pose comprise"}};
}

int echec(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

struct Mesure {
  double secondes = 0;
  double processeur = 0;
};

// Contrôle commun : la mesure ne vaut que si les deux chemins ont tout écrit et journalisé.
bool controler(korvan::BaseDonnees& base, std::size_t n, const char* nom) {
  auto fiches = base.lireTout(kTable);
  auto v = base.verifierJournal();
  if (!fiches || !v || fiches->size() != n || !v->intact || v->total != n) {
    std::fprintf(stderr, "%s : contrôle en échec (%s)\n", nom,
                 !fiches ? fiches.message().c_str() : !v ? v.message().c_str() : "fiches ou journal incomplets");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::stoul(argv[1]) : 5000;
  const std::size_t taille = argc > 2 ? std::stoul(argv[2]) : 250;
  if (taille == 0 || taille > korvan::kMaxFichesParLot) {
    std::fprintf(stderr, "taille de lot entre 1 et %zu\n", korvan::kMaxFichesParLot);
    return 2;
  }
  korvan::Json fiches = korvan::Json::array();
  for (std::size_t i = 0; i < n; ++i) fiches.push_back(ficheImportee(i));
  Dossier dossier("korvan-banc-lots");

  Mesure uneParUne;
  {
    auto base = korvan::BaseDonnees::ouvrir(dossier.chemin() / "une_par_une", korvan::horlogeSysteme());
    if (!base) return echec(base.message());
    const auto t0 = Chrono::now();
    const double c0 = secondesProcesseur();
    for (const auto& f : fiches) {
      auto r = base.valeur()->enregistrerFiche(kTable, f, "proprietaire");
      if (!r) return echec(r.message());
    }
    uneParUne = {secondesDepuis(t0), secondesProcesseur() - c0};
    if (!controler(*base.valeur(), n, "une par une")) return 1;
  }

  Mesure parLots;
  {
    auto base = korvan::BaseDonnees::ouvrir(dossier.chemin() / "par_lots", korvan::horlogeSysteme());
    if (!base) return echec(base.message());
    const auto t0 = Chrono::now();
    const double c0 = secondesProcesseur();
    for (std::size_t debut = 0; debut < n; debut += taille) {
      korvan::Json lot = korvan::Json::array();
      for (std::size_t i = debut; i < std::min(n, debut + taille); ++i) lot.push_back(fiches[i]);
      auto r = base.valeur()->enregistrerFiches(kTable, lot, "proprietaire");
      if (!r) return echec(r.message());
      for (const auto& issue : r.valeur())
        if (!issue) return echec(issue.message());
    }
    parLots = {secondesDepuis(t0), secondesProcesseur() - c0};
    if (!controler(*base.valeur(), n, "par lots")) return 1;
  }

  std::printf("%zu fiches dans %s\n", n, dossier.chemin().parent_path().c_str());
  const auto ligne = [n](const std::string& nom, const Mesure& m) {
    std::printf("%-16s durée %9.3f s   par fiche %8.3f ms   processeur %8.3f s\n", nom.c_str(), m.secondes,
                m.secondes * 1000 / static_cast<double>(n), m.processeur);
  };
  ligne("une par une", uneParUne);
  ligne("lots de " + std::to_string(taille), parLots);
  std::printf("rapport des durées : %.1f\n", uneParUne.secondes / parLots.secondes);
  return 0;
}
