// Banc de la sauvegarde chiffrée (mesure, pas un test) : export puis restauration d'une base de
// 5 000 fiches par module (25 000), chacune dans un processus neuf pour que la mémoire de pointe
// (ru_maxrss rendu par wait4) soit la sienne ; à côté, la même dérivation PBKDF2 par
// `openssl kdf` et par le cœur seul, dans la même exécution.
//
//   bench_sauvegarde [fiches par module=5000]
//
// Sorties : une ligne par mesure (durée murale, temps processeur, mémoire de pointe) et le
// rapport de la mémoire de pointe à la taille du fichier. TMPDIR choisit le disque.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/store/outils_banc.h"
#include "core/accounts/empreinte.h"
#include "core/commun/horloge.h"
#include "core/commun/plateforme/mesure.h"
#include "core/commun/plateforme/systeme.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/sync/sauvegarde.h"

namespace {

using korvan::Json;
using korvan::banc::Chrono;
using korvan::banc::secondesDepuis;
using korvan::banc::secondesProcesseur;

// Each phase runs in its own process, so the phrase has to be a constant: "restaurer" can open the
// file written by "exporter" only with the same one. The openssl command receives it too, so both
// derivations start from the same input.
constexpr const char* kPhrase = "phrase de sauvegarde du banc";

// Gives back 1 so that a caller can print and leave in one statement; when a phase fails, this 1
// becomes the exit code of the child process.
int echec(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

// Une fiche d'atelier ordinaire : une douzaine de champs, ≈ 450 octets de JSON.
Json fiche(const std::string& table, std::size_t i) {
  const std::string n = std::to_string(i);
  // The values depend on `table` and `i` alone, so two runs store the same records. For i = 20:
  // code ending in 10020, date 12/11/2026 (10 + 20 % 18), quantity 7 (1 + 20 % 7), unit price
  // 102500 (85000 + 7 × 2500), status "En fabrication" since 20 % 3 is 2.
  return Json{{"code", table.substr(0, 4) + "-" + std::to_string(10000 + i)},
              {"date_commande", std::to_string(10 + i % 18) + "/11/2026"},
              {"nom_client", "Client " + std::to_string(i % 379) + " Mbemba"},
              {"telephone", "+242 06 " + std::to_string(100 + i % 800) + " 45 67"},
              {"designation", "Porte isoplane 83 x 204, chambranle sapelli, quincaillerie laiton"},
              {"quantite", 1 + static_cast<int>(i % 7)},
              {"prix_unitaire", 85000 + static_cast<int>(i % 13) * 2500},
              {"montant_total", (1 + static_cast<int>(i % 7)) * 85000},
              {"statut", i % 3 == 0 ? "Livrée" : "En fabrication"},
              {"observations", "Livraison à Bacongo, pose comprise, acompte versé n° " + n}};
}

// Lecture d'un bloc, comme l'interface lit le fichier choisi avant de l'envoyer.
std::string lireFichier(const std::filesystem::path& p) {
  // The string takes its final size first, so the read fills it directly, with no intermediate
  // copy to swell the measured peak. `file_size` throws if the file does not exist.
  std::string texte(std::filesystem::file_size(p), '\0');
  std::ifstream f(p, std::ios::binary);
  f.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  return texte;
}

// Phase dans ce processus (enfant) : écrit « durée processeur » dans `mesure`.
int phase(const std::string& nom, const std::filesystem::path& dossier) {
  // The name is a contract with `interne` in main, which rebuilds it from the phase name to read
  // the figures back.
  const auto mesure = dossier / ("mesure-" + nom + ".txt");
  if (nom == "derivation") {
    // Sixteen bytes worth 7, the same salt as the `hexsalt` given to openssl in main.
    const std::vector<std::uint8_t> sel(16, 7);
    const auto t0 = Chrono::now();
    const double p0 = secondesProcesseur();
    // The result is dropped, only its cost counts. Length and iteration count have their twins in
    // the openssl command (`-keylen 32`, `iter:600000`): changing one side alone would make the
    // two rows incomparable.
    auto cle = korvan::pbkdf2Sha256(kPhrase, sel, korvan::kIterationsSauvegarde, 32);
    if (!cle) return echec(cle.message());
    std::ofstream(mesure) << secondesDepuis(t0) << " " << secondesProcesseur() - p0 << "\n";
    return 0;
  }
  // The derivation has already returned at this point, so its memory peak does not include an open
  // database.
  auto base = korvan::BaseDonnees::ouvrir(dossier / "base", korvan::horlogeSysteme());
  if (!base) return echec(base.message());
  if (nom == "exporter") {
    // The clock starts once the database is open: the operation's duration leaves the opening out,
    // while the figures for the whole process include it.
    const auto t0 = Chrono::now();
    const double p0 = secondesProcesseur();
    auto s = korvan::exporterSauvegarde(**base, Json{{"nomOrganisme", "Atelier du banc"}}, kPhrase,
                                        korvan::horlogeSysteme().maintenantMs());
    if (!s) return echec(s.message());
    // The temporary stream closes at the end of the statement, so writing the file is part of the
    // duration taken on the next line.
    std::ofstream(dossier / "sauvegarde.korvan.json", std::ios::binary) << s->texte;
    std::ofstream(mesure) << secondesDepuis(t0) << " " << secondesProcesseur() - p0 << "\n";
    return 0;
  }
  if (nom == "restaurer") {
    const auto t0 = Chrono::now();
    const double p0 = secondesProcesseur();
    const std::string texte = lireFichier(dossier / "sauvegarde.korvan.json");
    // Restores into the very database that was exported, so the tables already hold records when
    // the replacement comes.
    auto b = korvan::restaurerSauvegarde(**base, texte, kPhrase, "banc");
    if (!b) return echec(b.message());
    // The number of restored records comes third; `interne` extracts only the first two values and
    // ignores it.
    std::ofstream(mesure) << secondesDepuis(t0) << " " << secondesProcesseur() - p0 << " " << b->lignesRestaurees
                          << "\n";
    return 0;
  }
  if (nom == "etapes") {
    // Les étapes de l'export et de la restauration une à une, processeur seulement.
    auto etape = [](const char* libelle, auto&& f) {
      // Only the call to `f` lies between the two readings. Its result is handed back because each
      // step feeds the next one.
      const double p0 = secondesProcesseur();
      auto r = f();
      std::printf("  %-45s %.3f s\n", libelle, secondesProcesseur() - p0);
      return r;
    };
    auto clair = etape("lecture des tables et charge utile compacte", [&] {
      return korvan::construireChargeUtile(**base, Json::object(), 0).valeur();
    });
    auto f = etape("dérivation et AES-256-GCM", [&] { return korvan::chiffrerSauvegarde(clair, kPhrase).valeur(); });
    auto texte = etape("texte du fichier", [&] { return korvan::ecrireFichierSauvegarde(f); });
    auto lu = etape("lecture en flux du fichier", [&] { return korvan::lireFichierSauvegarde(texte).valeur(); });
    // The derivation is paid a second time here, as the key has to be found again from the phrase.
    // This step and the encryption can thus each be set against the PBKDF2 row of the table.
    auto dechiffre = etape("dérivation et déchiffrement", [&] { return korvan::dechiffrerSauvegarde(lu, kPhrase).valeur(); });
    auto charge = etape("analyse de la charge utile", [&] { return korvan::lireJson(dechiffre).value(); });
    // Returns the record count because `etape` stores the result in a variable, which a lambda
    // returning nothing would not allow.
    etape("remplacement des tables (une transaction)", [&] {
      return (*base)->remplacerTablesModules(charge, "banc").valeur().lignesRestaurees;
    });
    return 0;
  }
  return echec("phase inconnue : " + nom);
}

// Figures for a whole child process, seen from the parent; the times of the operation alone travel
// through the `mesure-` files.
struct Mesure {
  double mur = 0, processeur = 0;
  long maxrssKio = 0;
};

// Lance `args` et attend sa fin ; mesure la durée murale vue d'ici et la pointe de mémoire.
bool lancer(const std::vector<std::string>& args, Mesure& r, bool silencieux = false) {
  // `r` is filled in even when the process fails: the returned boolean tells whether its figures
  // mean anything.
  const auto m = korvan::systeme::mesurerProcessus(args, silencieux);
  r.mur = m.mur;
  r.processeur = m.processeur;
  r.maxrssKio = m.pointeKio;
  return m.reussi;
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode: the program relaunches itself with `--phase name folder`. This must be tested
  // before the next line, where `std::stoul` would throw on "--phase".
  if (argc == 4 && std::string(argv[1]) == "--phase") return phase(argv[2], argv[3]);
  const std::size_t parModule = argc > 1 ? std::stoul(argv[1]) : 5000;
  korvan::banc::Dossier dossier("korvan-banc-sauvegarde");

  // Préparation (non mesurée) : la base remplie par lots, puis fermée.
  {
    auto base = korvan::BaseDonnees::ouvrir(dossier.chemin() / "base", korvan::horlogeSysteme());
    if (!base) return echec(base.message());
    for (const auto& m : korvan::modulesAtelier()) {
      // Batches never exceed the store's limit, and `std::min` shortens the last one. With a limit
      // of 2000, for example, 5000 records would go in as 2000, 2000 and 1000.
      for (std::size_t debut = 0; debut < parModule; debut += korvan::kMaxFichesParLot) {
        Json lot = Json::array();
        for (std::size_t i = debut; i < std::min(parModule, debut + korvan::kMaxFichesParLot); ++i)
          lot.push_back(fiche(m.table, i));
        auto r = (*base)->enregistrerFiches(m.table, lot, "banc");
        if (!r) return echec(r.message());
      }
    }
  }

  const std::string moi = korvan::systeme::cheminUtf8(korvan::systeme::cheminProgramme());
  const std::string d = korvan::systeme::cheminUtf8(dossier.chemin());
  Mesure exp, res, der, ossl;
  // The order matters: the export writes the file whose size is read next and which the
  // restoration then loads.
  if (!lancer({moi, "--phase", "exporter", d}, exp)) return echec("export en échec");
  const auto tailleFichier = std::filesystem::file_size(dossier.chemin() / "sauvegarde.korvan.json");
  if (!lancer({moi, "--phase", "restaurer", d}, res)) return echec("restauration en échec");
  if (!lancer({moi, "--phase", "derivation", d}, der)) return echec("dérivation en échec");
  // A failure here does not stop the bench: without a usable openssl, only the last row of the
  // table changes.
  const bool avecOpenssl = lancer({"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                   std::string("pass:") + kPhrase, "-kdfopt", "hexsalt:07070707070707070707070707070707",
                                   "-kdfopt", "iter:600000", "PBKDF2"},
                                  ossl, true);

  std::printf("Étapes (temps processeur, un seul processus) :\n");
  // The child prints its own lines to the same output. Without this flush, a title still held in
  // the buffer could come out after them.
  std::fflush(stdout);
  Mesure etapes;
  if (!lancer({moi, "--phase", "etapes", d}, etapes)) return echec("étapes en échec");
  std::printf("\n");
  // Reads the duration and processor time written by a phase; both stay at 0 if the file cannot be
  // read.
  auto interne = [&](const char* nom) {
    std::ifstream f(dossier.chemin() / (std::string("mesure-") + nom + ".txt"));
    double mur = 0, cpu = 0;
    f >> mur >> cpu;
    return std::pair{mur, cpu};
  };
  const auto [expMur, expCpu] = interne("exporter");
  const auto [resMur, resCpu] = interne("restaurer");
  const auto [derMur, derCpu] = interne("derivation");
  const double mio = static_cast<double>(tailleFichier) / (1024.0 * 1024.0);
  std::printf("%zu fiches par module (%zu en tout), fichier de %.1f Mio\n\n", parModule, parModule * 5, mio);
  std::printf("| mesure | durée de l'opération | processus entier (mur / processeur) | pointe mémoire | pointe / fichier |\n");
  std::printf("|---|---|---|---|---|\n");
  // The peak goes from KiB to MiB, then is divided by the file size: 204800 KiB is 200 MiB, or
  // 4.00× for a 50 MiB file.
  auto ligne = [&](const char* nom, double opMur, double opCpu, const Mesure& r) {
    std::printf("| %s | %.2f s (proc. %.2f s) | %.2f s / %.2f s | %.0f Mio | %.2f× |\n", nom, opMur, opCpu, r.mur,
                r.processeur, static_cast<double>(r.maxrssKio) / 1024.0,
                static_cast<double>(r.maxrssKio) / 1024.0 / mio);
  };
  ligne("export (lecture, chiffrement, texte du fichier)", expMur, expCpu, exp);
  ligne("restauration (lecture en flux, déchiffrement, remplacement)", resMur, resCpu, res);
  // Written apart from `ligne` because a derivation involves no file, which leaves the last column
  // empty.
  std::printf("| PBKDF2 600 000 itérations, cœur | %.2f s (proc. %.2f s) | %.2f s / %.2f s | %.0f Mio | |\n", derMur,
              derCpu, der.mur, der.processeur, static_cast<double>(der.maxrssKio) / 1024.0);
  // openssl writes no `mesure-` file, so this row has only the figures of the whole process.
  if (avecOpenssl)
    std::printf("| PBKDF2 600 000 itérations, `openssl kdf` | | %.2f s / %.2f s | %.0f Mio | |\n", ossl.mur,
                ossl.processeur, static_cast<double>(ossl.maxrssKio) / 1024.0);
  else
    std::printf("| `openssl kdf` | indisponible | | | |\n");
  return 0;
}
