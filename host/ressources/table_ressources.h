// Table produite à la construction par l'empaqueteur (outils/empaqueter_ressources) :
// entrées triées par chemin, octets compressés contigus. Ne pas inclure hors de ressources.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvan::detail {

struct EntreeRessource {
  std::string_view chemin;
  std::string_view typeMedia;
  std::size_t decalage;
  std::size_t tailleCompressee;
  std::size_t tailleBrute;
};

std::span<const EntreeRessource> tableRessources();
const std::uint8_t* octetsCompresses();

}  // namespace korvan::detail
