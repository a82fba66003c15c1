// Historique borné des clés écrites par les transactions validées du magasin, rangées sous la
// révision des écritures validées (BaseDonnees::revision). L'écriture note ses clés pendant la
// transaction (mutex d'écriture tenu) ; elles ne sont publiées qu'une fois la validation faite :
// un lecteur qui voit le numéro voit aussi, en WAL, les données validées. Une transaction
// annulée n'en laisse rien ; une validation sans clé (le journal seul) avance le numéro.
// Lecture sûre entre fils.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/changements.h"

namespace korvan::detail {

inline constexpr std::size_t kCapaciteSuiviChangements = 20000;

class SuiviChangements {
 public:
  explicit SuiviChangements(std::size_t capacite = kCapaciteSuiviChangements) : capacite_(capacite) {}

  // Sous le mutex d'écriture.
  void noter(std::string_view table, std::string_view cle);
  void noterTable(std::string_view table) { noter(table, {}); }
  // Fin d'une opération d'écriture : `numero` non nul, celui des écritures validées (la
  // révision du magasin) que l'opération vient d'atteindre, sous lequel les clés notées sont
  // publiées ; nul, rien n'a été validé et elles sont oubliées. Une mémoire insuffisante rend
  // l'historique incomplet, jamais faux.
  void terminer(std::uint64_t numero) noexcept;

  std::uint64_t numero() const noexcept { return numero_.load(); }
  ChangementsMagasin depuis(std::uint64_t numero) const;

 private:
  std::size_t capacite_;
  std::vector<CleChangee> enCours_;  // sous le mutex d'écriture

  mutable std::mutex m_;  // historique_, plancher_
  std::atomic<std::uint64_t> numero_{0};
  std::deque<std::pair<std::uint64_t, CleChangee>> historique_;
  std::uint64_t plancher_ = 0;  // depuis(n) est exact pour tout n >= plancher_
};

}  // namespace korvan::detail
