#include "core/commun/json.h"

namespace korvan {

std::optional<Json> lireJson(std::string_view texte) {
  Json valeur = Json::parse(texte.begin(), texte.end(), nullptr, /*allow_exceptions=*/false);
  if (valeur.is_discarded()) return std::nullopt;
  return valeur;
}

std::string ecrireJson(const Json& valeur) {
  return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace korvan
