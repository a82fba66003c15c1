// Ce que le miroir du serveur doit apprendre des écritures du poste depuis sa dernière
// poussée : seulement les fiches, suppressions et listes touchées, relues dans le magasin.
#pragma once

#include <optional>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/changements.h"

namespace korvan {

class BaseDonnees;

// Objet {fiches: {table: [fiche…]}, retirees: {table: [id…]}, comptes, invitations (avec
// expire_le_ms), tombstones, structure}, chaque membre présent seulement s'il a changé. Une
// fiche de formation, ou qui n'est plus stockée, est retirée du miroir. Objet vide : rien de
// ce que le serveur sert n'a changé. nullopt : une table de module entière a changé (vidage,
// restauration), l'instantané entier est moins cher.
Resultat<std::optional<Json>> construireDelta(BaseDonnees& base, const std::vector<CleChangee>& cles);

}  // namespace korvan
