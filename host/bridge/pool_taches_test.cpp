#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "host/bridge/pool_taches.h"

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

TEST(PoolTaches, LeDestructeurTermineLesTachesEnAttente) {
  std::atomic<int> faites{0};
  {
    PoolTaches pool(2);
    for (int i = 0; i < 100; ++i) pool.soumettre([&faites] { ++faites; });
  }
  EXPECT_EQ(faites.load(), 100);
}

}  // namespace
}  // namespace korvan
