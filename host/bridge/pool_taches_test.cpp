#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge/pool_taches.h"
#include "host/bridge/relais_fil_principal.h"

namespace korvan {
namespace {

// Une tâche bloquée n'empêche pas les autres de s'exécuter.
TEST(PoolTaches, UneTacheLongueNeBloquePasLesAutres) {
  PoolTaches pool(4);
  std::promise<void> liberer;
  auto libere = liberer.get_future().share();
  std::atomic<bool> longueFinie{false};
  pool.soumettre([libere, &longueFinie] {
    libere.wait();
    longueFinie = true;
  });
  std::promise<int> courte;
  pool.soumettre([&courte] { courte.set_value(42); });
  EXPECT_EQ(courte.get_future().get(), 42);
  EXPECT_FALSE(longueFinie.load());
  liberer.set_value();
}

// À l'arrêt : la tâche en cours est attendue, celles en file ne partent jamais et reçoivent
// leur abandon, et toute tâche soumise ensuite est abandonnée sur-le-champ.
TEST(PoolTaches, LArretAbandonneLaFileEtAttendLaTacheEnCours) {
  PoolTaches pool(1);
  std::promise<void> demarree, liberer;
  auto libere = liberer.get_future().share();
  std::atomic<bool> longueFinie{false};
  pool.soumettre([&demarree, libere, &longueFinie] {
    demarree.set_value();
    libere.wait();
    longueFinie = true;
  });
  demarree.get_future().wait();

  constexpr int kEnFile = 50;
  std::atomic<int> executees{0}, abandonnees{0};
  std::promise<void> toutAbandonne;
  for (int i = 0; i < kEnFile; ++i)
    pool.soumettre([&executees] { ++executees; },
                   [&abandonnees, &toutAbandonne] {
                     if (++abandonnees == kEnFile) toutAbandonne.set_value();
                   });

  std::thread arret([&pool] { pool.arreter(); });
  // Les abandons précèdent l'attente des fils : la tâche longue n'est libérée qu'après.
  toutAbandonne.get_future().wait();
  EXPECT_FALSE(longueFinie.load());
  liberer.set_value();
  arret.join();
  EXPECT_TRUE(longueFinie.load());  // arreter() a attendu la tâche en cours
  EXPECT_EQ(executees.load(), 0);
  EXPECT_EQ(abandonnees.load(), kEnFile);

  bool tardive = false, tardiveAbandonnee = false;
  pool.soumettre([&tardive] { tardive = true; }, [&tardiveAbandonnee] { tardiveAbandonnee = true; });
  EXPECT_FALSE(tardive);
  EXPECT_TRUE(tardiveAbandonnee);
  pool.arreter();  // idempotent
}

// Une exception échappée d'une tâche ne tue ni le fil ni le processus : l'abandon répond, et
// le même fil sert la tâche suivante.
TEST(PoolTaches, UneExceptionDevientUnAbandonEtLeFilSurvit) {
  PoolTaches pool(1);
  std::promise<std::string> abandon;
  pool.soumettre([] { throw std::runtime_error("panne"); }, [&abandon] { abandon.set_value("abandon"); });
  EXPECT_EQ(abandon.get_future().get(), "abandon");
  std::promise<void> memoire;
  pool.soumettre([] { throw std::bad_alloc(); }, [&memoire] { memoire.set_value(); });
  memoire.get_future().wait();
  // Un abandon qui lève à son tour est avalé.
  pool.soumettre([] { throw 7; }, [] { throw std::logic_error("abandon en panne"); });
  std::promise<int> suivante;
  pool.soumettre([&suivante] { suivante.set_value(1); });
  EXPECT_EQ(suivante.get_future().get(), 1);
}

// Ce que fait la fenêtre en se fermant : pool arrêté, puis relais fermé, puis destruction de
// ce que les tâches référencent. Aucune tâche ni réponse ne touche un objet détruit (les
// essais tournent aussi sous ASan) et chaque demande a exactement une réponse.
TEST(PoolTaches, FermetureDansLOrdreSansRienToucherApres) {
  struct Page {
    std::vector<std::string> reponses;  // écrit par le seul fil principal (actions du relais)
  };
  auto page = std::make_unique<Page>();
  std::atomic<int> reveils{0};
  auto relais = std::make_shared<RelaisFilPrincipal>([&reveils] { ++reveils; });
  {
    PoolTaches pool(2);
    std::promise<void> liberer;
    auto libere = liberer.get_future().share();
    std::promise<void> deuxEnCours;
    std::atomic<int> enCours{0};
    Page* cible = page.get();
    auto repondre = [relais, cible](std::string texte) {
      (void)relais->deposer([cible, texte = std::move(texte)] { cible->reponses.push_back(texte); });
    };
    for (int i = 0; i < 20; ++i)
      pool.soumettre(
          [repondre, libere, &enCours, &deuxEnCours, i] {
            if (++enCours == 2) deuxEnCours.set_value();
            libere.wait();
            repondre("fait " + std::to_string(i));
          },
          [repondre] { repondre("abandonnée"); });
    deuxEnCours.get_future().wait();  // deux tâches occupent les deux fils
    std::thread liberation([&liberer] { liberer.set_value(); });
    pool.arreter();
    liberation.join();
    relais->fermer();
    EXPECT_FALSE(relais->deposer([] { ADD_FAILURE() << "action exécutée après la fermeture"; }));
  }
  ASSERT_EQ(page->reponses.size(), 20u);
  int faites = 0;
  for (const auto& r : page->reponses) faites += r.starts_with("fait ") ? 1 : 0;
  EXPECT_GE(faites, 2);
  EXPECT_GE(reveils.load(), 1);
  page.reset();
  relais->executerEnAttente();  // un réveil tardif ne trouve rien à faire
}

TEST(RelaisFilPrincipal, UnReveilParLotEtOrdreDesDepots) {
  int reveils = 0;
  RelaisFilPrincipal relais([&reveils] { ++reveils; });
  std::vector<int> vu;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(relais.deposer([&vu, i] { vu.push_back(i); }));
  EXPECT_EQ(reveils, 1);
  relais.executerEnAttente();
  EXPECT_EQ(vu, (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(relais.deposer([&vu] { vu.push_back(3); }));
  EXPECT_EQ(reveils, 2);
  relais.fermer();  // exécute ce qui attendait encore
  EXPECT_EQ(vu, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(relais.ferme());
  EXPECT_FALSE(relais.deposer([&vu] { vu.push_back(4); }));
  relais.executerEnAttente();
  EXPECT_EQ(vu.size(), 4u);
  EXPECT_EQ(reveils, 2);
}

}  // namespace
}  // namespace korvan
