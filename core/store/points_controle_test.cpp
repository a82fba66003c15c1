// Reports du WAL : jamais sur le fil d'un écrivain ni sous son mutex. Un report retenu (point
// d'attente des essais) laisse les écritures continuer ; relâché, il reporte bien les pages
// dans la base.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "core/store/detail/points_controle.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using PointsControleWal = BaseEssai;

constexpr std::string_view kT = "commandes_menuiserie";

// Retient le fil des reports au point d'attente jusqu'à relacher() ; rendu à la destruction.
class ReportRetenu {
 public:
  ReportRetenu() {
    detail::PointsControle::poserAttenteEssai([this] {
      std::unique_lock l(m_);
      fil_ = std::this_thread::get_id();
      entre_ = true;
      cv_.notify_all();
      // Borne de sûreté seulement : l'essai relâche bien avant.
      cv_.wait_for(l, std::chrono::seconds(120), [&] { return relache_; });
    });
  }
  ~ReportRetenu() {
    relacher();
    detail::PointsControle::poserAttenteEssai(nullptr);
  }
  bool entre() {
    std::lock_guard l(m_);
    return entre_;
  }
  std::thread::id fil() {
    std::lock_guard l(m_);
    return fil_;
  }
  void relacher() {
    std::lock_guard l(m_);
    relache_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool entre_ = false, relache_ = false;
  std::thread::id fil_;
};

TEST_F(PointsControleWal, UnReportRetenuNeRetientAucuneEcriture) {
  ReportRetenu report;
  const std::string lourd(6000, 'x');
  int n = 0;
  // Assez d'écritures pour passer le seuil du WAL : le report est demandé à son fil.
  for (; n < 20000 && !report.entre(); ++n) {
    ASSERT_TRUE(base->enregistrerFiche(kT, {{"id", "f" + std::to_string(n)}, {"notes", lourd}}, "p").ok());
    if (n % 50 == 49) std::this_thread::yield();
  }
  // Le fil des reports peut n'être réveillé qu'un peu après la dernière écriture.
  for (int i = 0; i < 12000 && !report.entre(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(report.entre()) << "aucun report demandé après " << n << " écritures";
  EXPECT_NE(report.fil(), std::this_thread::get_id());

  // Report en cours : les écritures passent, et le mutex d'écriture est libre.
  const auto tailleBase = std::filesystem::file_size(fichier());
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(base->enregistrerFiche(kT, {{"id", "pendant" + std::to_string(i)}, {"notes", lourd}}, "p").ok());
  EXPECT_TRUE(base->enTransaction("Essai", [](OperationsTransaction& ops) {
                    return ops.poser(kTableParametres, {{"cle", "pendant"}, {"valeur", 1}});
                  }).ok());

  // Relâché, le report copie les pages du WAL dans la base.
  report.relacher();
  bool reporte = false;
  for (int i = 0; i < 12000 && !reporte; ++i) {
    reporte = std::filesystem::file_size(fichier()) > tailleBase;
    if (!reporte) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reporte);
  auto lue = base->lireUn(kT, "pendant199");
  ASSERT_TRUE(lue.ok());
  EXPECT_TRUE(lue.valeur().has_value());
}

}  // namespace
}  // namespace korvan
