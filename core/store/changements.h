// Ce qui a changé dans le magasin depuis un numéro d'écriture : de quoi savoir en temps
// constant si quelque chose a bougé, et relire seulement les enregistrements touchés.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvan {

// Un enregistrement écrit ou supprimé ; `cle` vide : toute la table a pu changer (vidage,
// effacement des exemples, restauration).
struct CleChangee {
  std::string table;
  std::string cle;
  bool operator==(const CleChangee&) const = default;
};

struct ChangementsMagasin {
  std::uint64_t numero = 0;  // numéro des écritures validées au moment de la lecture
  // L'historique gardé ne remonte pas jusqu'au numéro demandé : tout est à relire.
  bool incomplet = false;
  std::vector<CleChangee> cles;  // distinctes, dans l'ordre de leur premier changement
};

}  // namespace korvan
