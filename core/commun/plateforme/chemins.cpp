#include "core/commun/plateforme/systeme.h"

namespace korvan::systeme {

// u8string est UTF-8 sur les deux systèmes (string() suivrait la page de code sous Windows).
std::string cheminUtf8(const std::filesystem::path& chemin) {
  const std::u8string u = chemin.u8string();
  return std::string(u.begin(), u.end());
}

std::filesystem::path cheminDepuisUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace korvan::systeme
