#include "host/fichiers/nom_dossier.h"

namespace korvan {
namespace {

bool estPermis(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

bool estBlanc(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string nettoyerNomDossier(std::string_view texte, std::string_view defaut) {
  // Un caractère (et non un octet) devient « _ » : une lettre accentuée en UTF-8 donne un
  // seul « _ », comme le veut l'exemple « Fiche d'été » → « Fiche d__t_ ».
  std::string propre;
  propre.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto c = static_cast<unsigned char>(texte[i]);
    std::size_t longueur = 1;
    if (c >= 0xF0 && c <= 0xF4) longueur = 4;
    else if (c >= 0xE0) longueur = 3;
    else if (c >= 0xC2 && c < 0xE0) longueur = 2;
    if (longueur > 1) {
      // Séquence tronquée ou invalide : chaque octet compte pour un caractère.
      bool valide = i + longueur <= texte.size();
      for (std::size_t k = 1; valide && k < longueur; ++k)
        valide = (static_cast<unsigned char>(texte[i + k]) & 0xC0) == 0x80;
      if (!valide) longueur = 1;
    }
    propre.push_back(longueur == 1 && estPermis(c) ? static_cast<char>(c) : '_');
    i += longueur;
  }
  std::size_t debut = 0;
  std::size_t fin = propre.size();
  while (debut < fin && estBlanc(static_cast<unsigned char>(propre[debut]))) ++debut;
  while (fin > debut && estBlanc(static_cast<unsigned char>(propre[fin - 1]))) --fin;
  while (debut < fin && propre[debut] == '.') ++debut;
  while (fin > debut && propre[fin - 1] == '.') --fin;
  std::string resultat = propre.substr(debut, fin - debut);
  if (resultat.empty() || resultat.find("..") != std::string::npos) return std::string(defaut);
  return resultat;
}

}  // namespace korvan
