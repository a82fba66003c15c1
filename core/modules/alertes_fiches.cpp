/*
 * Answers two yes/no questions about a record, low stock and delivered status, by first reducing
 * its loosely typed JSON values to text or numbers. A value that is not an object answers false to
 * both.
 */
#include "core/modules/alertes_fiches.h"

#include "core/commun/lettres_sans_accents.h"
#include "core/commun/texte.h"
#include "core/modules/nombre.h"

namespace korvan {

std::string texteStocke(const Json& valeur) {
  if (valeur.is_null()) return "";
  if (valeur.is_string()) return valeur.get<std::string>();
  if (valeur.is_number()) return nombreJson(valeur.get<double>()).dump();
  return valeur.dump();
}

bool estStockBas(const Json& fiche) {
  if (!fiche.is_object()) return false;
  const auto seuil = fiche.find("seuil_alerte");
  if (seuil == fiche.end() || seuil->is_null() || rogner(texteStocke(*seuil)).empty()) return false;
  return versNombre(fiche, "stock_actuel") <= versNombre(*seuil);
}

bool estLivreeStatut(std::string_view texteStatut) {
  const std::string l = lettresSansAccents(texteStatut);
  const auto borne = [&](std::size_t i) { return i >= l.size() || l[i] == kHorsLettre; };
  // Looks for "livre" as a whole word and keeps scanning after a rejected hit. In "delivre" the
  // hit is at 2 but a letter precedes it; "livrer" stops on its r; "livrees" passes once j has
  // moved from 5 to 6.
  for (std::size_t i = l.find("livre"); i != std::string::npos; i = l.find("livre", i + 1)) {
    if (i > 0 && l[i - 1] != kHorsLettre) continue;
    // livre, puis « e » et « s » facultatifs, puis une fin de mot.
    std::size_t j = i + 5;
    if (borne(j)) return true;
    if (l[j] == 'e' && borne(j + 1)) return true;
    if (l[j] == 'e') ++j;
    if (j < l.size() && l[j] == 's' && borne(j + 1)) return true;
  }
  return false;
}

bool estLivree(const Json& fiche) {
  if (!fiche.is_object()) return false;
  const auto statut = fiche.find("statut");
  return statut != fiche.end() && estLivreeStatut(texteStocke(*statut));
}

}  // namespace korvan
