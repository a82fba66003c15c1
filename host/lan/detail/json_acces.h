// Lecture prudente des documents JSON du réseau local : un membre absent ou d'un autre type
// compte comme absent, sans exception. Fonctions pures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan::detail {

inline const Json* membre(const Json& objet, std::string_view nom) {
  if (!objet.is_object()) return nullptr;
  const auto it = objet.find(nom);
  return it == objet.end() ? nullptr : &*it;
}

// Entier non signé : un entier JSON positif ou nul (jamais un flottant).
inline std::optional<std::uint64_t> entierNonSigne(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

inline std::optional<std::uint64_t> entierNonSigne(const Json& objet, std::string_view nom) {
  const Json* v = membre(objet, nom);
  return v ? entierNonSigne(*v) : std::nullopt;
}

// Texte du membre, ou nullptr s'il manque ou n'est pas un texte.
inline const std::string* texte(const Json& objet, std::string_view nom) {
  const Json* v = membre(objet, nom);
  return v && v->is_string() ? v->get_ptr<const std::string*>() : nullptr;
}

inline std::string texteOuVide(const Json& objet, std::string_view nom) {
  const std::string* t = texte(objet, nom);
  return t ? *t : std::string();
}

inline std::string texteOu(const Json& objet, std::string_view nom, std::string_view defaut) {
  const std::string* t = texte(objet, nom);
  return t ? *t : std::string(defaut);
}

// Vrai seulement pour le booléen JSON true.
inline bool estVrai(const Json& objet, std::string_view nom) {
  const Json* v = membre(objet, nom);
  return v && v->is_boolean() && v->get<bool>();
}

// `id` d'un élément : un `id` absent ou non textuel compte comme le texte vide.
inline std::string_view idDe(const Json& element) {
  const std::string* t = texte(element, "id");
  return t ? std::string_view(*t) : std::string_view();
}

}  // namespace korvan::detail
