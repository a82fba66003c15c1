// Cible libFuzzer : lecture défensive d'une demande de document A4 (JSON venu du réseau) puis
// mise en page complète (mesure par pango, pagination, rangées coupées), et rendu PDF entier
// pour une entrée sur huit (le premier octet en décide) : jamais d'exception, de plantage ni
// de boucle sans fin ; une demande acceptée donne au moins une page, un PDF complet. Comme la
// route du réseau local, une demande de "genre" "titre" est un titre de formation (certificat
// ou diplôme), lu puis toujours rendu (une page, deux au plus).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/commun/json.h"
#include "core/documents/demande_document.h"
#include "core/documents/rendu_pdf.h"
#include "core/documents/titre_formation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  const bool rendreEntier = (donnees[0] & 7) == 0;
  const std::string_view texte(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
  auto json = korvan::lireJson(texte, korvan::kLimitesRequete);
  if (!json) return 0;
  if (json->is_object() && korvan::texteDuMembre(*json, "genre") == "titre") {
    auto titre = korvan::lireDemandeTitre(*json);
    if (!titre) return 0;
    auto pdf = korvan::rendreTitrePdf(titre.valeur());
    if (pdf && (pdf->pages == 0 || pdf->pages > 2 || !pdf->octets.starts_with("%PDF-"))) std::abort();
    return 0;
  }
  auto demande = korvan::lireDemandeDocument(*json);
  if (!demande) return 0;
  // Invariants de la lecture : chaque rangée a une cellule par colonne, largeurs de somme 1.
  const std::size_t n = demande->entetes.size();
  double somme = 0;
  for (double l : demande->largeurs) somme += l;
  if (demande->largeurs.size() != n || (n > 0 && (somme < 0.999 || somme > 1.001))) std::abort();
  for (const auto& r : demande->lignes)
    if (r.size() != n) std::abort();
  if (!demande->ligneTotaux.empty() && demande->ligneTotaux.size() != n) std::abort();
  if (rendreEntier) {
    auto pdf = korvan::rendreDocumentPdf(demande.valeur());
    if (pdf && (pdf->pages == 0 || !pdf->octets.starts_with("%PDF-"))) std::abort();
  } else {
    auto pages = korvan::compterPages(demande.valeur());
    if (pages && pages.valeur() == 0) std::abort();
  }
  return 0;
}
