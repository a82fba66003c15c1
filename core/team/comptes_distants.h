// Comptes renvoyés par le serveur du réseau local (`comptes_maj`) : un collaborateur n'y a pu
// changer que ses propres secrets, au premier accès. Le poste maître ne reprend que cela.
#pragma once

#include <cstddef>
#include <optional>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class BaseDonnees;

// Le compte local mis à jour par le compte distant, ou nullopt s'il n'y a rien à reprendre :
// seulement tant que le compte local est au premier accès (`premier_acces` exactement true) et
// que le distant l'a terminé avec un sel et deux empreintes hexadécimales ; seuls `sel_hex`,
// `pin_hash_hex`, `mot_de_passe_hash_hex` et `premier_acces` (false) changent. Une révocation,
// un rôle ou un nom changés ici entre-temps restent tels quels.
std::optional<Json> reprendrePremierAcces(const Json& local, const Json& distant);

// Applique la règle à chaque compte de la liste, en une transaction ; renvoie le nombre de
// comptes mis à jour. Les éléments mal formés sont ignorés.
Resultat<std::size_t> appliquerComptesDistants(BaseDonnees& base, const Json& comptes);

}  // namespace korvan
