// Points de contrôle du WAL sur un fil à eux, hors du mutex d'écriture.
//
// Par défaut SQLite reporte le WAL dans la base (copie des pages puis fsync du fichier)
// pendant le COMMIT qui lui fait passer 1000 pages : sous le mutex d'écriture, sur le fil
// de l'écrivain. Quand le réseau d'équipe écrit en continu, ce coût tombait sur une
// écriture du poste (ou la faisait attendre derrière la transaction groupée qui le payait).
// Ici le report automatique est coupé sur la connexion d'écriture ; son crochet WAL ne
// fait que réveiller ce fil, qui reporte en mode PASSIVE sur sa propre connexion : sans
// prendre le verrou d'écriture de SQLite ni attendre les lectures, les écritures
// continuent pendant ce temps. Le WAL garde la même taille qu'avec le report automatique
// (même seuil, même mode).
//
// Si la connexion du fil ne s'ouvre pas, le report automatique est rendu à la connexion
// d'écriture : le WAL ne grossit jamais sans fin.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace korvan::detail {

// Pages du WAL à partir desquelles un report est demandé (le seuil par défaut de SQLite).
inline constexpr int kPagesAvantPointControle = 1000;

class PointsControle {
 public:
  explicit PointsControle(std::filesystem::path fichier);
  ~PointsControle();  // arrête le fil, puis ferme sa connexion
  PointsControle(const PointsControle&) = delete;
  PointsControle& operator=(const PointsControle&) = delete;

  // Prend en charge les reports de la connexion d'écriture `ecriture` (qui doit survivre
  // jusqu'à debrancher) : report automatique coupé, crochet WAL posé.
  void brancher(sqlite3* ecriture);
  // Retire le crochet et rend le report automatique ; à appeler avant la fermeture.
  void debrancher();

  // Reports terminés par le fil depuis l'ouverture.
  std::uint64_t reportsFaits() const noexcept { return faits_.load(); }

  // Pour les essais : appelé sur le fil des reports juste avant chaque report.
  static void poserAttenteEssai(std::function<void()> attente);

 private:
  static int crochet(void* moi, sqlite3* db, const char* base, int pages);
  void demander();
  void boucle();

  std::filesystem::path fichier_;
  sqlite3* ecriture_ = nullptr;
  std::mutex mutex_;
  std::condition_variable reveil_;
  bool demande_ = false;
  bool fin_ = false;
  std::atomic<std::uint64_t> faits_{0};
  std::thread fil_;
};

}  // namespace korvan::detail
