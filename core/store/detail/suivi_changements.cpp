#include "core/store/detail/suivi_changements.h"

#include <iterator>
#include <string>
#include <unordered_set>

namespace korvan::detail {
namespace {

std::string cleUnique(const CleChangee& c) {
  std::string s = c.table;
  s += '\0';
  s += c.cle;
  return s;
}

}  // namespace

void SuiviChangements::noter(std::string_view table, std::string_view cle) {
  // Le journal d'audit n'est servi à personne : ses entrées ne comptent pas comme changement.
  if (table == "journal") return;
  try {
    enCours_.push_back(CleChangee{std::string(table), std::string(cle)});
  } catch (...) {
    // Clé perdue : l'historique ne pourra plus répondre pour ce qui précède.
    std::lock_guard l(m_);
    plancher_ = numero_.load() + 1;
  }
}

void SuiviChangements::terminer(std::uint64_t numero) noexcept {
  if (numero == 0) {
    enCours_.clear();
    return;
  }
  std::lock_guard l(m_);
  try {
    for (auto& c : enCours_) historique_.emplace_back(numero, std::move(c));
    while (historique_.size() > capacite_) {
      plancher_ = historique_.front().first;
      historique_.pop_front();
    }
  } catch (...) {
    plancher_ = numero;
  }
  enCours_.clear();
  numero_.store(numero);
}

ChangementsMagasin SuiviChangements::depuis(std::uint64_t numero) const {
  ChangementsMagasin r;
  std::lock_guard l(m_);
  r.numero = numero_.load();
  if (numero > r.numero || numero < plancher_) {
    r.incomplet = true;
    return r;
  }
  std::unordered_set<std::string> vues;
  // Historique rangé par numéro croissant : on part de la fin jusqu'au numéro demandé.
  auto debut = historique_.end();
  while (debut != historique_.begin() && std::prev(debut)->first > numero) --debut;
  for (auto it = debut; it != historique_.end(); ++it)
    if (vues.insert(cleUnique(it->second)).second) r.cles.push_back(it->second);
  return r;
}

}  // namespace korvan::detail
