# Produit un .cpp contenant les textes JSON des définitions de modules, octet par octet (pas de
# chaîne brute : aucun délimiteur à craindre, pas de limite de longueur des littéraux).
#   cmake -DSORTIE=<fichier.cpp> -DENTREES=<a.json;b.json;...> -P integrer_definitions.cmake
set(tableaux "")
set(vues "")
set(indice 0)
foreach(entree IN LISTS ENTREES)
  file(READ "${entree}" octets HEX)
  string(LENGTH "${octets}" longueur)
  if(longueur EQUAL 0)
    message(FATAL_ERROR "Définition vide : ${entree}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," octets "${octets}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){20})" "\\1\n    " octets "${octets}")
  get_filename_component(nom "${entree}" NAME)
  string(APPEND tableaux "// ${nom}\nconstexpr unsigned char kDefinition${indice}[] = {\n    ${octets}};\n\n")
  string(APPEND vues "      vue(kDefinition${indice}),\n")
  math(EXPR indice "${indice} + 1")
endforeach()

file(WRITE "${SORTIE}.tmp" "// Fichier produit par integrer_definitions.cmake : ne pas modifier.
#include \"core/modules/definitions_integrees.h\"

#include <array>

namespace korvan {
namespace {

${tableaux}template <std::size_t N>
std::string_view vue(const unsigned char (&octets)[N]) {
  return std::string_view(reinterpret_cast<const char*>(octets), N);
}

}  // namespace

std::span<const std::string_view> definitionsIntegrees() {
  static const std::array<std::string_view, ${indice}> textes = {
${vues}  };
  return textes;
}

}  // namespace korvan
")
# Ne réécrit le fichier que s'il change, pour ne pas tout recompiler à chaque construction.
file(COPY_FILE "${SORTIE}.tmp" "${SORTIE}" ONLY_IF_DIFFERENT)
file(REMOVE "${SORTIE}.tmp")
