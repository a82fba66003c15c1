#include "host/plateforme/relance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/plateforme/processus.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan {
namespace {

// Le programme se relance avec ses arguments intacts : sous Windows ils passent par une ligne
// de commande (règles de CommandLineToArgvW : espaces, guillemets, barres obliques inverses
// avant un guillemet ou en fin d'argument), sous Linux par execv.
TEST(Relance, LeProgrammeRelanceRecoitSesArgumentsIntacts) {
  const std::vector<std::string> arguments = {
      "--serve", "--port", "47820", "--data-dir", "C:\\Program Files\\KORVAN Tavelor\\données",
      "avec espace", "guillemet \" dedans", "barre finale\\", "barres\\\\\" mêlées", "\\\\serveur\\partage",
      "accentué é ç ü ñ — «»", "", "fin",
  };
  const std::filesystem::path dossier = creerDossierTemporaire("korvan-relance");
  const std::filesystem::path sortie = dossier / systeme::cheminDepuisUtf8("arguments reçus.txt");
  std::vector<std::string> demande = {"relancer", systeme::cheminUtf8(sortie)};
  demande.insert(demande.end(), arguments.begin(), arguments.end());
  auto p = systeme::ProcessusEnfant::lancer(KORVAN_ESSAI_RELANCE, demande);
  ASSERT_TRUE(p.ok()) << p.message();
  // Le fichier n'apparaît qu'écrit en entier ; sous Wine un processus neuf met quelques secondes.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(sortie) && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(sortie)) << "le programme relancé n'a rien écrit";
  std::ifstream f(sortie, std::ios::binary);
  std::vector<std::string> recus;
  for (std::string ligne; std::getline(f, ligne);) recus.push_back(ligne);
  EXPECT_EQ(recus, arguments);
  f.close();
  std::error_code ec;
  std::filesystem::remove_all(dossier, ec);
}

}  // namespace
}  // namespace korvan
