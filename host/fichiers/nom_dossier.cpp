#include "host/fichiers/nom_dossier.h"

#include "core/commun/texte.h"
#include "core/commun/utf8.h"

namespace korvan {
namespace {

bool estPermis(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

}  // namespace

std::string nettoyerNomDossier(std::string_view texte, std::string_view defaut) {
  // Un caractère (et non un octet) devient « _ » : une lettre accentuée en UTF-8 donne un
  // seul « _ », comme le veut l'exemple « Fiche d'été » → « Fiche d__t_ ».
  std::string propre;
  propre.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    // Une séquence invalide compte pour un caractère, comme le U+FFFD qui la remplacerait.
    const PointCode p = lireUtf8(texte, i);
    propre.push_back(p.valide && p.valeur < 0x80 && estPermis(static_cast<unsigned char>(p.valeur))
                         ? static_cast<char>(p.valeur)
                         : '_');
    i += p.longueur;
  }
  // Rognage commun (seule l'espace a survécu au filtre), puis les points de tête et de fin.
  std::string_view reste = rogner(propre);
  while (!reste.empty() && reste.front() == '.') reste.remove_prefix(1);
  while (!reste.empty() && reste.back() == '.') reste.remove_suffix(1);
  std::string resultat(reste);
  if (resultat.empty() || resultat.find("..") != std::string::npos) return std::string(defaut);
  return resultat;
}

}  // namespace korvan
