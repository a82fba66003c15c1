// Rendu PDF d'une `DemandeDocumentA4` par la surface PDF de cairo et pango : bande de
// couleur, en-tête à trois colonnes, double filet, titre, tableau (rangée d'en-tête répétée en
// haut de chaque page, rangées jamais coupées), bloc de signature jamais coupé, pied
// « <format> · Page n sur N ». Vraies pages paysage (taille de page, sans rotation).
//
// Mise en page d'abord (chaque rangée mesurée, pages réparties), dessin ensuite : le nombre
// de pages est connu avant le premier pied. Une rangée plus haute qu'une page entière commence
// sur une nouvelle page (ou là où elle est, si la page n'a encore aucune rangée du corps) et y
// est coupée entre deux lignes de texte, sur autant de pages qu'il faut : la pagination avance
// toujours et rien n'est perdu. Un en-tête de tableau plus haut que le tiers d'une page, un
// en-tête de document ou un bloc de signature démesurés (textes géants) sont rognés à leur
// part de page plutôt que de bloquer la pagination.
//
// Fils : sûr entre fils ; les rendus sont sérialisés par le verrou du moteur de texte (la carte
// de polices de pango ne se partage pas). Un long rendu ne retient que les autres rendus.
#pragma once

#include <cstddef>
#include <string>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/documents/demande_document.h"

namespace korvan {

// Au-delà, le document est refusé plutôt que de remplir le disque.
inline constexpr std::size_t kPagesMax = 5000;
inline constexpr const char* kMessageTropDePages = "Document trop long : plus de 5 000 pages.";

struct DocumentPdf {
  std::string octets;
  std::size_t pages = 0;
};

// Rendu complet. Échec : moteur de texte indisponible, document trop long, surface cairo en
// erreur (message français).
Resultat<DocumentPdf> rendreDocumentPdf(const DemandeDocumentA4& demande);

// Lecture défensive (lireDemandeDocument) puis rendu.
Resultat<DocumentPdf> rendreDemandePdf(const Json& demande);

// Mise en page seule (mesure et répartition, sans dessin) : le nombre de pages.
Resultat<std::size_t> compterPages(const DemandeDocumentA4& demande);

}  // namespace korvan
