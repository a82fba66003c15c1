// Banc du magasin (mesure, pas un test), piloté ligne à ligne sur l'entrée standard par
// comparer.mjs pour alterner ses tranches avec celles d'IndexedDB : la charge de la machine
// pèse alors autant sur les deux. Chaque commande répond une ligne JSON.
//
//   ouvrir <fiches.json>   charge les fiches partielles et ouvre une base neuve (dossier temporaire)
//   ecrire <debut> <fin>   écrit fiches[debut, fin) par enregistrerFiche, une transaction chacune
//   controler              vérifie le journal des écritures : intact, une entrée par fiche
//   verifier <n>           écrit un journal chaîné de n entrées dans une autre base, puis mesure
//                          trois vérifications complètes
//   sonder                 latence d'une écriture de 4 Kio suivie de fdatasync dans le dossier
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iostream>
#include <memory>
#include <sstream>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "bench/store/outils_banc.h"
#include "core/store/base_donnees.h"
#include "core/store/journal.h"

namespace {

using korvan::banc::Chrono;
using korvan::banc::Dossier;
using korvan::banc::secondesDepuis;
using korvan::banc::secondesProcesseur;

korvan::Json echec(const std::string& m) { return korvan::Json{{"erreur", m}}; }

// Journal chaîné de n entrées écrit d'un bloc, dans la forme exacte des ajouts du magasin,
// pour ne mesurer que la vérification.
bool remplirJournal(const std::filesystem::path& fichier, std::size_t n) {
  sqlite3* db = nullptr;
  if (sqlite3_open(fichier.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO journal (id, donnees) VALUES (?1, ?2)", -1, &st, nullptr);
  std::string precedent(korvan::kEmpreinteInitiale);
  const std::int64_t t0 = korvan::horlogeSysteme().maintenantMs() - static_cast<std::int64_t>(n);
  bool ok = true;
  for (std::size_t i = 0; i < n && ok; ++i) {
    korvan::EntreeJournal e;
    e.id = korvan::uuidV4();
    e.horodatage = korvan::isoDepuisMs(t0 + static_cast<std::int64_t>(i));
    e.utilisateur = "proprietaire";
    e.action = i % 3 == 0 ? "CREATION" : "MODIFICATION";
    e.cible = "commandes_menuiserie:" + korvan::uuidV4();
    e.details = "version=" + std::to_string(1 + i % 3);
    e.hash_precedent = precedent;
    e.hash_courant = korvan::empreinteJournal(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details);
    precedent = e.hash_courant;
    const std::string texte = e.versJson().dump();
    sqlite3_bind_text(st, 1, e.id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, texte.c_str(), static_cast<int>(texte.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

korvan::Json sonder(const std::filesystem::path& dossier) {
  const auto chemin = dossier / "sonde.bin";
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return echec("sonde impossible");
  std::string bloc(4096, 'k');
  constexpr int kTours = 100;
  for (int i = 0; i < 16; ++i) (void)!::pwrite(fd, bloc.data(), bloc.size(), i * 4096);
  ::fdatasync(fd);
  const auto debut = Chrono::now();
  for (int i = 0; i < kTours; ++i) {
    (void)!::pwrite(fd, bloc.data(), bloc.size(), (i % 16) * 4096);
    ::fdatasync(fd);
  }
  const double s = secondesDepuis(debut);
  ::close(fd);
  std::filesystem::remove(chemin);
  return korvan::Json{{"fdatasyncMs", s * 1000 / kTours}};
}

}  // namespace

int main() {
  Dossier dossier("korvan-banc");
  korvan::Json fiches = korvan::Json::array();
  std::unique_ptr<korvan::BaseDonnees> base;
  std::string ligne;
  while (std::getline(std::cin, ligne)) {
    std::istringstream mots(ligne);
    std::string commande;
    mots >> commande;
    korvan::Json reponse;
    if (commande == "ouvrir") {
      std::string chemin;
      mots >> chemin;
      std::ifstream f(chemin);
      std::stringstream texte;
      texte << f.rdbuf();
      auto lues = korvan::lireJson(texte.str());
      auto ouverte = korvan::BaseDonnees::ouvrir(dossier.chemin() / "ecritures", korvan::horlogeSysteme());
      if (!lues || !lues->is_array()) {
        reponse = echec("fiches illisibles");
      } else if (!ouverte) {
        reponse = echec(ouverte.message());
      } else {
        fiches = std::move(*lues);
        base = std::move(ouverte).valeur();
        reponse = {{"fiches", fiches.size()}};
      }
    } else if (commande == "ecrire" && base) {
      std::size_t debut = 0, fin = 0;
      mots >> debut >> fin;
      fin = std::min(fin, fiches.size());
      const auto t0 = Chrono::now();
      const double c0 = secondesProcesseur();
      for (std::size_t i = debut; i < fin && reponse.is_null(); ++i) {
        auto r = base->enregistrerFiche("commandes_menuiserie", fiches[i], "proprietaire");
        if (!r) reponse = echec(r.message());
      }
      if (reponse.is_null())
        reponse = {{"fiches", fin - debut}, {"secondes", secondesDepuis(t0)}, {"processeur", secondesProcesseur() - c0}};
    } else if (commande == "controler" && base) {
      auto v = base->verifierJournal();
      reponse = v ? v->versJson() : echec(v.message());
    } else if (commande == "verifier") {
      std::size_t n = 0;
      mots >> n;
      const auto sous = dossier.chemin() / "verification";
      {
        auto b = korvan::BaseDonnees::ouvrir(sous, korvan::horlogeSysteme());
        if (!b) {
          std::cout << echec(b.message()).dump() << std::endl;
          continue;
        }
      }
      if (!remplirJournal(sous / korvan::kNomFichierBase, n)) {
        std::cout << echec("journal impossible à écrire").dump() << std::endl;
        continue;
      }
      // L'ouverture contrôle l'intégrité du fichier (quick_check) : sa durée compte au démarrage.
      const auto ouverture = Chrono::now();
      auto b = korvan::BaseDonnees::ouvrir(sous, korvan::horlogeSysteme());
      const double secondesOuverture = secondesDepuis(ouverture);
      std::vector<double> durees, processeur;
      for (int essai = 0; essai < 3 && b; ++essai) {
        const auto t0 = Chrono::now();
        const double c0 = secondesProcesseur();
        auto v = b.valeur()->verifierJournal();
        processeur.push_back(secondesProcesseur() - c0);
        durees.push_back(secondesDepuis(t0));
        if (!v || !v->intact || v->total != n) reponse = echec("vérification inattendue");
      }
      // La même vérification par étapes de 100 000 entrées (celle de l'écran du journal, qui
      // montre sa progression entre deux étapes).
      double secondesEtapes = 0;
      std::size_t etapes = 0;
      if (b && reponse.is_null()) {
        const auto t0 = Chrono::now();
        std::optional<korvan::RepriseVerificationJournal> reprise;
        for (;;) {
          auto e = b.valeur()->verifierJournalParEtape(reprise ? &*reprise : nullptr, 100000);
          ++etapes;
          if (!e) {
            reponse = echec(e.message());
            break;
          }
          if (!e->reprise) {
            if (!e->verification.intact || e->verification.total != n) reponse = echec("vérification par étapes inattendue");
            break;
          }
          reprise = std::move(e->reprise);
        }
        secondesEtapes = secondesDepuis(t0);
      }
      if (reponse.is_null()) reponse = {{"entrees", n}, {"secondes", durees}, {"processeur", processeur},
                                              {"ouverture", secondesOuverture}, {"etapes", etapes},
                                              {"secondesEtapes", secondesEtapes}};
    } else if (commande == "sonder") {
      reponse = sonder(dossier.chemin());
    } else {
      reponse = echec("commande inconnue : " + ligne);
    }
    std::cout << reponse.dump() << std::endl;
  }
  return 0;
}
