#include "core/sync/copies_securite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "core/commun/fautes_fichiers.h"
#include "core/sync/essai/installation_essai.h"
#include "core/sync/format_copie.h"
#include "core/sync/rotation_copies.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using essai::DossierTemporaire;
using essai::InstallationEssai;
using essai::kPhraseCopies;
using essai::kT0;
using essai::SqlBrut;
constexpr std::int64_t kJour = 86400000;

class Copies : public InstallationEssai {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InstallationEssai::SetUp());
    ecrire("catalogue_ouvrages", Json{{"id", "o1"}, {"designation", "Porte"}});
    ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"k"}, "proprietaire").ok());
    copies = std::make_unique<CopiesSecurite>(*base, dossier.chemin(), cible.chemin() / "defaut", horloge);
  }
  void TearDown() override { copies.reset(); }

  std::vector<std::string> fichiersCopies() {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(cible.chemin())) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  std::unique_ptr<CopiesSecurite> copies;
};

TEST_F(Copies, CopieVerifieeJournaliseeEtRestituable) {
  EXPECT_EQ(copies->regler(cible.chemin().string(), "court").message(), message::kPhraseCopiesCourte);
  EXPECT_EQ(copies->regler("relatif/dossier", kPhraseCopies).err().code, CodeErreur::Invalide);
  EXPECT_FALSE(copies->etat()["regle"].get<bool>());
  EXPECT_EQ(copies->copierMaintenant("chef").message(), message::kCopiesNonReglees);
  ASSERT_TRUE(copies->regler(cible.chemin().string(), kPhraseCopies).ok());
  // La phrase n'est nulle part ; la clé est hors de la base, dans un fichier privé.
  const fs::path fichierCle = dossier.chemin() / kFichierCleCopies;
#ifndef _WIN32  // Windows n'a pas de bits de droits POSIX : le profil (LOCALAPPDATA) protège le fichier.
  EXPECT_EQ(fs::status(fichierCle).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_TRUE(copies->copieDue());

  auto bilan = copies->copierMaintenant("chef");
  ASSERT_TRUE(bilan.ok()) << bilan.message();
  ASSERT_TRUE(bilan->ok) << bilan->raison;
  EXPECT_EQ(bilan->fichier, "ztr-copie-20261129-100000.korvan-copie");
  EXPECT_EQ(fichiersCopies(), std::vector<std::string>{bilan->fichier});
  EXPECT_EQ(bilan->lignes["comptes"], 1);
  EXPECT_EQ(bilan->lignes["commandes_menuiserie"], 1);
  const auto j = journal();
  EXPECT_EQ(j.back().action, "COPIE_VERIFIEE");
  EXPECT_EQ(j.back().utilisateur, "chef");
  EXPECT_EQ(j.back().cible, cible.chemin().string());
  EXPECT_NE(j.back().details.find("fichier=ztr-copie-20261129-100000.korvan-copie;comptes=1;"), std::string::npos);
  EXPECT_FALSE(copies->copieDue());
  EXPECT_FALSE(copies->changementsDepuisCopie());
  Json e = copies->etat();
  EXPECT_FALSE(e["alerte"].get<bool>());
  EXPECT_EQ(e["derniereReussie"]["dossier"], cible.chemin().string());
  EXPECT_EQ(e["derniereReussie"]["instant"], "2026-11-29T10:00:00.000Z");

  // Ni la phrase ni la clé dans la copie ; avec la phrase, elle rend toute la base.
  const std::string octets = [&] {
    std::ifstream f(cible.chemin() / bilan->fichier, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  EXPECT_EQ(octets.find(kPhraseCopies), std::string::npos);
  auto entete = lireEnteteCopie(cible.chemin() / bilan->fichier);
  ASSERT_TRUE(entete.ok());
  const auto cle = deriverCleCopie(kPhraseCopies, entete.valeur()).valeur();
  ASSERT_TRUE(lireCopie(cible.chemin() / bilan->fichier, cle, cible.chemin() / "relue.sqlite3").ok());
  auto inspection = inspecterFichierBase(cible.chemin() / "relue.sqlite3");
  ASSERT_TRUE(inspection.ok());
  EXPECT_TRUE(inspection->integre);
  EXPECT_TRUE(inspection->journal.intact);
  EXPECT_EQ(inspection->journal.total, j.size() - 1);  // tout sauf l'entrée de la copie elle-même
  EXPECT_EQ(inspection->nomOrganisme, "Atelier Mbemba");
  EXPECT_EQ(inspection->comptes, 1);

  // Après deux jours sans copie : alerte ; un jour après la dernière : due.
  ecrire("commandes_menuiserie", Json{{"id", "c2"}});
  EXPECT_TRUE(copies->changementsDepuisCopie());
  horloge.avancer(kJour);
  EXPECT_TRUE(copies->copieDue());
  horloge.avancer(kJour + 1);
  e = copies->etat();
  EXPECT_TRUE(e["alerte"].get<bool>());
  EXPECT_EQ(e["raison"], "La dernière copie vérifiée a plus de deux jours.");
}

// Clé retirée, dossier débranché : l'échec est journalisé avec sa raison, l'accueil alerte,
// la dernière réussite reste connue ; rien n'est écrit dans le dossier.
TEST_F(Copies, EchecsAvecLeurRaison) {
  ASSERT_TRUE(copies->regler(cible.chemin().string(), kPhraseCopies).ok());
  ASSERT_TRUE(copies->copierMaintenant("chef")->ok);
  fs::remove(dossier.chemin() / kFichierCleCopies);
  horloge.avancer(1000);
  auto b = copies->copierMaintenant("chef");
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(b->ok);
  EXPECT_EQ(b->raison, message::kCleCopiesRetiree);
  EXPECT_EQ(journal().back().action, "COPIE_ECHOUEE");
  EXPECT_EQ(journal().back().details, "raison=" + std::string(message::kCleCopiesRetiree));
  Json e = copies->etat();
  EXPECT_TRUE(e["alerte"].get<bool>());
  EXPECT_FALSE(e["regle"].get<bool>());
  EXPECT_EQ(e["derniereReussie"]["instant"], "2026-11-29T10:00:00.000Z");

  const fs::path debranche = cible.chemin() / "cle-usb";
  fs::create_directories(debranche);
  ASSERT_TRUE(copies->regler(debranche.string(), kPhraseCopies).ok());
  fs::remove_all(debranche);
  b = copies->copierMaintenant("chef");
  ASSERT_TRUE(b.ok());
  EXPECT_FALSE(b->ok);
  EXPECT_EQ(b->raison, "Dossier des copies introuvable : « " + debranche.string() + " » (disque ou clé USB débranché ?).");
  e = copies->etat();
  EXPECT_TRUE(e["alerte"].get<bool>());
  EXPECT_EQ(e["raison"], b->raison);
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

// Les anciennes copies au-delà de la rotation sont effacées, les autres fichiers jamais.
TEST_F(Copies, RotationApresLaCopie) {
  ASSERT_TRUE(copies->regler(cible.chemin().string(), kPhraseCopies).ok());
  for (int i = 1; i <= 40; ++i) std::ofstream(cible.chemin() / nomFichierCopie(kT0 - i * kJour)) << "x";
  std::ofstream(cible.chemin() / "notes.txt") << "à garder";
  auto b = copies->copierMaintenant("chef");
  ASSERT_TRUE(b.ok() && b->ok) << (b.ok() ? b->raison : b.message());
  // Restent : 7 jours, les semaines et les mois ; 40 + 1 copies au départ.
  const auto restent = fichiersCopies();
  EXPECT_EQ(b->effacees, 41u - (restent.size() - 1));
  EXPECT_TRUE(std::count(restent.begin(), restent.end(), "notes.txt"));
  EXPECT_TRUE(copiesAEffacer(restent).empty());
}

// Le fil de planification fait la copie due dès son départ.
TEST_F(Copies, PlanificationFaitLaCopieDue) {
  ASSERT_TRUE(copies->regler(cible.chemin().string(), kPhraseCopies).ok());
  copies->demarrerPlanification("proprietaire", 10);
  for (int i = 0; i < 3000 && copies->copieDue(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  copies->arreter();
  EXPECT_FALSE(copies->copieDue());
  EXPECT_EQ(fichiersCopies().size(), 1u);
}

// Fautes injectées dans les écritures de fichiers de la copie : la N-ième création, écriture,
// synchronisation ou le N-ième renommage échoue (une fois, ou disque plein jusqu'à la fin de
// la copie), pour chaque N jusqu'à ce qu'une copie passe sans rencontrer de faute. Après chaque
// faute : un bilan en échec au message français, aucun fichier laissé dans le dossier, la base
// intègre et son journal vérifié ; la copie suivante, sans faute, réussit.
TEST_F(Copies, FautesInjecteesSurChaqueEcritureDeLaCopie) {
  ASSERT_TRUE(copies->regler(cible.chemin().string(), kPhraseCopies).ok());
  std::size_t fautes = 0, etapes = 0;
  for (const bool persistante : {false, true}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE((persistante ? "persistante, N = " : "passagère, N = ") + std::to_string(n));
      int compte = 0;
      bool injectee = false;
      poserInjecteurFichiers([&](OperationFichier) {
        ++compte;
        if (compte == n || (persistante && compte > n)) {
          injectee = true;
          return ENOSPC;
        }
        return 0;
      });
      horloge.avancer(1000);
      auto b = copies->copierMaintenant("chef");
      poserInjecteurFichiers({});
      ASSERT_TRUE(b.ok());
      if (!injectee) {
        EXPECT_TRUE(b->ok) << b->raison;
        etapes = std::max<std::size_t>(etapes, static_cast<std::size_t>(n - 1));
        break;
      }
      ++fautes;
      EXPECT_FALSE(b->ok);
      EXPECT_NE(b->raison.find("disque plein"), std::string::npos) << b->raison;
      EXPECT_EQ(journal().back().action, "COPIE_ECHOUEE");
      for (const auto& f : fichiersCopies()) EXPECT_TRUE(f.ends_with(".korvan-copie") && !f.starts_with(".")) << f;
      EXPECT_TRUE(base->verifierJournal().valeur().intact);
      // Sans faute, la copie suivante passe.
      horloge.avancer(1000);
      auto apres = copies->copierMaintenant("chef");
      ASSERT_TRUE(apres.ok() && apres->ok) << (apres.ok() ? apres->raison : apres.message());
    }
  }
  EXPECT_GT(etapes, 3u);
  EXPECT_GE(fautes, 2 * etapes);
  SqlBrut sql(fichier());
  EXPECT_EQ(sql.valeur("PRAGMA integrity_check"), "ok");
  std::printf("Fautes injectées dans la copie : %zu, étapes d'écriture couvertes : %zu, échecs : 0\n", fautes, etapes);
}

}  // namespace
}  // namespace korvan
