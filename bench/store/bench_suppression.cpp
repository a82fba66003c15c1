// Banc de la suppression groupée (mesure, pas un test) : une table de N fiches posées par lots,
// puis toutes supprimées par un seul supprimerFiches (ce que fait « Tout sélectionner » puis
// « Supprimer »). La base est contrôlée ensuite : table vide, tombstones bornés, journal intact
// avec une seule entrée de plus, « SUPPRESSION_GROUPEE nb=N ». N'emploie que l'interface publique
// du magasin : lancer-suppression.sh le construit aussi contre une révision de référence.
//
//   bench_store_suppression [fiches=50000] [essais=3]
//
// TMPDIR choisit le disque (TMPDIR=/dev/shm : sans coût de fdatasync, reste le logiciel).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/store/outils_banc.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"

namespace {

using korvan::banc::Chrono;
using korvan::banc::Dossier;
using korvan::banc::secondesDepuis;
using korvan::banc::secondesProcesseur;

constexpr const char* kTable = "caisse_menuiserie";
constexpr std::size_t kLot = 1000;

korvan::Json ligneCaisse(std::size_t i) {
  return korvan::Json{{"numero_piece", "CAI-" + std::to_string(100000 + i)},
                      {"date_operation", std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/2019"},
                      {"type_operation", i % 2 ? "Avance / Solde commande client" : "Achat planches scierie"},
                      {"libelle_operation", "Opération de caisse " + std::to_string(i)},
                      {"mode_paiement", "Espèces"},
                      {"montant_entree", 1000 + static_cast<int>(i % 97) * 500},
                      {"montant_sortie", 0},
                      {"statut", "Validé"}};
}

int echec(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::stoul(argv[1]) : 50000;
  const int essais = argc > 2 ? std::stoi(argv[2]) : 3;
  Dossier dossier("korvan-banc-suppression");
  std::vector<double> durees;
  std::vector<double> processeur;
  for (int e = 0; e < essais; ++e) {
    auto ouverte = korvan::BaseDonnees::ouvrir(dossier.chemin() / ("essai" + std::to_string(e)), korvan::horlogeSysteme());
    if (!ouverte) return echec(ouverte.message());
    auto& base = *ouverte.valeur();
    std::vector<std::string> ids;
    ids.reserve(n);
    for (std::size_t debut = 0; debut < n; debut += kLot) {
      korvan::Json lot = korvan::Json::array();
      for (std::size_t i = debut; i < std::min(n, debut + kLot); ++i) lot.push_back(ligneCaisse(i));
      auto r = base.enregistrerFiches(kTable, lot, "proprietaire");
      if (!r) return echec(r.message());
      for (const auto& issue : r.valeur()) {
        if (!issue) return echec(issue.message());
        ids.push_back(issue.valeur().at("id").get<std::string>());
      }
    }
    const auto avant = base.verifierJournal();
    if (!avant) return echec(avant.message());

    const auto t0 = Chrono::now();
    const double c0 = secondesProcesseur();
    auto r = base.supprimerFiches(kTable, ids, "proprietaire");
    durees.push_back(secondesDepuis(t0));
    processeur.push_back(secondesProcesseur() - c0);
    if (!r || r.valeur() != n) return echec(r ? "nombre supprimé inattendu" : r.message());

    // La mesure ne vaut que si tout est fait : table vide, tombstones bornés, une entrée chaînée.
    auto reste = base.lireTout(kTable);
    auto tombes = base.lireTombstones();
    auto apres = base.verifierJournal();
    auto recentes = base.lireJournalRecent();
    if (!reste || !tombes || !apres || !recentes || !reste->empty() || !apres->intact ||
        apres->total != avant->total + 1 || tombes->size() != std::min<std::size_t>(n, korvan::kMaxTombstones) ||
        recentes->empty() || recentes->front().action != "SUPPRESSION_GROUPEE" ||
        recentes->front().details != "nb=" + std::to_string(n))
      return echec("contrôle en échec après la suppression");
  }
  std::sort(durees.begin(), durees.end());
  std::printf("suppression de %zu fiches (%d essais, %s) : médiane %.3f s, min %.3f s, max %.3f s, processeur médian %.3f s\n",
              n, essais, dossier.chemin().parent_path().c_str(), durees[durees.size() / 2], durees.front(),
              durees.back(), [&] {
                std::sort(processeur.begin(), processeur.end());
                return processeur[processeur.size() / 2];
              }());
  return 0;
}
