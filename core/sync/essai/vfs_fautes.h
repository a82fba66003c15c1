// Couche de fichiers SQLite des essais de pannes : une VFS qui enveloppe celle du système et
// fait échouer la N-ième opération choisie (écriture, synchronisation, lecture, création de
// fichier), une seule fois (panne passagère), à partir de là (panne persistante) ou comme un
// disque plein (SQLITE_FULL aux écritures, ENOSPC aux fichiers du programme). Le même
// compteur sert aux écritures de fichiers du programme (fautes_fichiers.h).
//
// Installée une fois comme VFS par défaut : toute base ouverte ensuite passe par elle. Sans
// panne armée, elle ne fait que compter. Sûre entre fils (compteurs atomiques) ; armer et
// désarmer se font entre deux opérations, pas pendant.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace korvan::essai {

enum class GenrePanne { Passagere, Persistante, DisquePlein };

// Opérations qui peuvent échouer (masque).
enum OperationVfs : unsigned {
  kOpEcriture = 1u << 0,       // xWrite, xTruncate ; fichiers du programme : écriture, renommage
  kOpSynchronisation = 1u << 1,  // xSync ; fichiers du programme : fsync
  kOpLecture = 1u << 2,        // xRead
  kOpCreation = 1u << 3,       // xOpen ; fichiers du programme : création
  kOpToutes = 0xFu,
};

const char* nomGenrePanne(GenrePanne g);

class VfsFautes {
 public:
  // Enregistre la VFS (une fois) comme VFS par défaut et pose l'injecteur des fichiers.
  static VfsFautes& installer();

  // Compte les opérations de `masque` à partir de zéro ; la `n`-ième (à partir de 1) échoue
  // selon `genre`. n = 0 : compter seulement.
  void armer(unsigned masque, std::int64_t n, GenrePanne genre);
  void desarmer();

  std::int64_t operationsVues() const { return vues_.load(); }
  std::int64_t pannesInjectees() const { return injectees_.load(); }

  // Code SQLite à rendre pour une opération, SQLITE_OK sinon (détail de la VFS).
  int decider(unsigned operation, int codeErreur);

 private:
  std::atomic<unsigned> masque_{0};
  std::atomic<std::int64_t> n_{0};
  std::atomic<int> genre_{0};
  std::atomic<std::int64_t> vues_{0};
  std::atomic<std::int64_t> injectees_{0};
};

}  // namespace korvan::essai
