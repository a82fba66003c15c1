/*
 * Decides whether a record is small enough to be stored. A recursive walk checks text length,
 * nesting and number of members, and stops at the first breach with its message. The whole record
 * is serialised and measured only once the walk has found nothing.
 */
#include "core/store/taille_fiche.h"

#include <string_view>

namespace korvan {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" takes two bytes and
// counts for one.
std::size_t caracteres(std::string_view texte) {
  std::size_t n = 0;
  for (const char c : texte)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The name comes from the received record, so it is cut to 64 bytes and its control characters are
// masked before it enters a message.
std::string nomCourt(std::string_view nom) {
  std::string r(nom.substr(0, 64));
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return r;
}

// Parcours borné en profondeur (les valeurs reçues sont déjà analysées avec une profondeur
// bornée) ; `champ` : le membre de premier niveau dont la valeur est examinée.
std::optional<std::string> parcourir(const Json& v, std::string_view champ, std::size_t profondeur) {
  if (v.is_string()) {
    const std::size_t n = caracteres(v.get_ref<const std::string&>());
    if (n > kLongueurChampMax)
      return "Champ « " + nomCourt(champ) + " » trop long : " + std::to_string(n) + " caractères, au plus " +
             std::to_string(kLongueurChampMax) + ".";
    return std::nullopt;
  }
  if (!v.is_structured()) return std::nullopt;
  // The record itself is level 1, so a structured value at level 17 is refused.
  if (profondeur > kProfondeurFicheMax)
    return "Fiche refusée : valeurs imbriquées sur plus de " + std::to_string(kProfondeurFicheMax) + " niveaux.";
  if (v.is_object() && v.size() > kChampsFicheMax)
    return "Fiche refusée : " + std::to_string(v.size()) + " champs, au plus " + std::to_string(kChampsFicheMax) + ".";
  for (const auto& [cle, valeur] : v.items()) {
    // Only a member of the record itself renames the field. Deeper values keep it, so a long text
    // inside the list "lignes" is reported under "lignes".
    if (profondeur == 1 && v.is_object()) {
      if (auto r = parcourir(valeur, cle, profondeur + 1)) return r;
    } else if (auto r = parcourir(valeur, champ, profondeur + 1)) {
      return r;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> refusTailleFiche(const Json& fiche) {
  if (auto r = parcourir(fiche, "", 1)) return r;
  const std::size_t taille = ecrireJson(fiche).size();
  if (taille > kTailleFicheMax)
    return "Fiche trop volumineuse : " + std::to_string(taille) + " octets, au plus " + std::to_string(kTailleFicheMax) +
           " (64 Kio).";
  return std::nullopt;
}

}  // namespace korvan
