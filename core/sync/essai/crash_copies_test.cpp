// Morts brutales (SIGKILL) pendant une copie automatique et pendant la restauration d'une
// installation : après chaque mort, la base s'ouvre, passe integrity_check et son journal se
// vérifie ; toute copie laissée dans le dossier est entière et se restaure ; la base restaurée
// est l'ancienne ou la nouvelle en entier, jamais un mélange.
// Nombre de morts : 4 par mode ; KORVAN_TOURS_CRASH le change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/horloge.h"
#include "core/commun/plateforme/processus.h"
#include "core/commun/plateforme/systeme.h"
#include "core/store/base_donnees.h"
#include "core/sync/copies_securite.h"
#include "core/sync/restauration_installation.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPhrase = "phrase des pannes";

int tours() {
  const char* v = std::getenv("KORVAN_TOURS_CRASH");
  return v ? std::max(1, std::atoi(v)) : 4;
}

struct Dossier {
  fs::path chemin = creerDossierTemporaire("korvan-crash-copies-");
  ~Dossier() {
    std::error_code ec;
    fs::remove_all(chemin, ec);
  }
};

// Lance, attend `annonces` lignes (ou 120 s : sous Wine très chargé, 20 s n'ont pas suffi au
// premier enfant), laisse passer `apres`, tue. Renvoie ce qui a été lu.
std::string lancerPuisTuer(const std::vector<std::string>& arguments, long annonces, std::chrono::microseconds apres) {
  auto p = systeme::ProcessusEnfant::lancer(KORVAN_CRASH_COPIES, arguments);
  if (!p) throw std::runtime_error(p.message());
  std::string lu;
  const auto fin = std::chrono::steady_clock::now() + 120s;
  while (std::count(lu.begin(), lu.end(), '\n') < annonces && std::chrono::steady_clock::now() < fin)
    if (!p.valeur()->lire(lu, 100ms)) break;
  std::this_thread::sleep_for(apres);
  EXPECT_TRUE(p.valeur()->tuer(lu)) << "sorti de lui-même : " << lu;
  return lu;
}

void baseSaine(const fs::path& dossier) {
  HorlogeFixe h{0};
  auto b = BaseDonnees::ouvrir(dossier, h);
  ASSERT_TRUE(b.ok()) << b.message();
  auto v = b.valeur()->verifierJournal();
  ASSERT_TRUE(v.ok()) << v.message();
  EXPECT_TRUE(v->intact);
  b.valeur().reset();
  auto i = inspecterFichierBase(dossier / kNomFichierBase);
  ASSERT_TRUE(i.ok()) << i.message();
  EXPECT_TRUE(i->integre) << i->anomalie;
}

TEST(MortsBrutales, PendantLesCopiesAutomatiques) {
  std::mt19937 hasard(20261129);
  for (int t = 0; t < tours(); ++t) {
    SCOPED_TRACE("mort " + std::to_string(t));
    Dossier d;
    const auto lu = lancerPuisTuer({"copie", systeme::cheminUtf8(d.chemin)}, 1 + static_cast<long>(hasard() % 3),
                                   std::chrono::microseconds(hasard() % 400000));
    ASSERT_NE(lu.find("C\t"), std::string::npos) << lu;
    baseSaine(d.chemin / "donnees");
    std::size_t entieres = 0;
    for (const auto& f : fs::directory_iterator(d.chemin / "copies")) {
      if (f.path().extension() != ".korvan-copie") continue;
      auto a = examinerCopieInstallation(f.path(), kPhrase, d.chemin / "donnees");
      EXPECT_TRUE(a.ok()) << f.path() << " : " << a.message();
      entieres += a.ok();
    }
    EXPECT_GE(entieres, 1u);
  }
}

TEST(MortsBrutales, PendantLaRestaurationDUneInstallation) {
  // La copie à restaurer : une installation de 5 fiches.
  Dossier d;
  std::vector<std::string> idsCopie;
  fs::path copie;
  {
    HorlogeFixe h{1795946400000};
    auto b = BaseDonnees::ouvrir(d.chemin / "source", h);
    ASSERT_TRUE(b.ok());
    for (int i = 0; i < 5; ++i) {
      auto f = b.valeur()->enregistrerFiche("commandes_menuiserie", Json{{"id", "copie-" + std::to_string(i)}}, "source");
      ASSERT_TRUE(f.ok());
      idsCopie.push_back("copie-" + std::to_string(i));
    }
    CopiesSecurite c(*b.valeur(), d.chemin / "source", d.chemin / "copies", h);
    ASSERT_TRUE(c.regler(systeme::cheminUtf8(d.chemin / "copies"), kPhrase).ok());
    auto bilan = c.copierMaintenant("source");
    ASSERT_TRUE(bilan.ok() && bilan->ok);
    copie = d.chemin / "copies" / bilan->fichier;
  }
  std::mt19937 hasard(1795946400);
  for (int t = 0; t < tours(); ++t) {
    SCOPED_TRACE("mort " + std::to_string(t));
    const fs::path dossier = d.chemin / ("installation-" + std::to_string(t));
    const auto lu = lancerPuisTuer({"restauration", systeme::cheminUtf8(dossier), systeme::cheminUtf8(copie)},
                                   1 + static_cast<long>(hasard() % 3), std::chrono::microseconds(hasard() % 150000));
    ASSERT_NE(lu.find("R\t"), std::string::npos) << lu;
    baseSaine(dossier);
    // Ancienne ou nouvelle en entier : les fiches de la copie et au plus l'écriture faite
    // ensuite sur elle, jamais un reste d'une autre base.
    HorlogeFixe h{0};
    auto b = BaseDonnees::ouvrir(dossier, h);
    ASSERT_TRUE(b.ok()) << b.message();
    auto fiches = b.valeur()->lireTout("commandes_menuiserie");
    ASSERT_TRUE(fiches.ok());
    std::size_t deLaCopie = 0, autres = 0;
    for (const auto& f : fiches.valeur()) {
      const std::string id = f.value("id", "");
      if (std::find(idsCopie.begin(), idsCopie.end(), id) != idsCopie.end()) ++deLaCopie;
      else ++autres;
    }
    EXPECT_EQ(deLaCopie, idsCopie.size());
    EXPECT_LE(autres, 1u);
    b.valeur().reset();
    // Chaque ancienne base mise de côté s'ouvre et se vérifie.
    for (const auto& f : fs::directory_iterator(dossier)) {
      const std::string n = f.path().filename().string();
      if (n.find("-avant-restauration-") == std::string::npos || !n.ends_with(".sqlite3")) continue;
      auto i = inspecterFichierBase(f.path());
      if (fs::exists(fs::path(f.path()) += "-wal")) continue;  // -wal gardé avec elle : lu par SQLite à l'ouverture
      ASSERT_TRUE(i.ok()) << n;
      EXPECT_TRUE(i->integre) << n;
      EXPECT_TRUE(i->journal.intact) << n;
    }
  }
}

}  // namespace
}  // namespace korvan
