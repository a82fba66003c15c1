// Titres de la formation : le certificat de réussite d'un module et le diplôme de fin de
// formation, délivrés au nom de l'éditeur (editeur.h). Lecture défensive de la demande
// (`DemandeTitre`) et rendu PDF A4 portrait par le même moteur que les documents A4 (cairo,
// pango, Roboto intégrée).
//
// Mise en page d'abord, dessin ensuite : le pied « Réf. <référence> · Page n / N » porte le
// vrai nombre de pages. Un nom d'apprenant long fait passer le bloc de signature, jamais
// coupé, sur une deuxième page.
//
// Fils : sûr entre fils ; les rendus sont sérialisés par le verrou du moteur de texte.
#pragma once

#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/documents/rendu_pdf.h"

namespace korvan {

enum class TypeTitre { Certificat, Diplome };

// Bornes des textes reçus (entrée extérieure : pont ou réseau local). Au-delà, le nom et le
// module sont coupés et finis par « … » ; une référence ou une date hors forme refuse la demande.
inline constexpr std::size_t kApprenantMax = 500;   // caractères
inline constexpr std::size_t kModuleNomMax = 200;   // caractères
inline constexpr std::size_t kReferenceMax = 64;    // octets
inline constexpr const char* kMessageDemandeTitreInvalide = "Demande de titre invalide.";

struct DemandeTitre {
  TypeTitre type = TypeTitre::Certificat;
  std::string apprenant;
  std::string moduleNom;  // certificat seulement
  double note = 0;        // certificat seulement, sur 20
  std::string dateReussite;    // JJ/MM/AAAA
  std::string dateDelivrance;  // JJ/MM/AAAA
  std::string reference;
  // Posés par l'appelant (identité du produit), jamais lus de la demande.
  std::string nomApplication;
  std::string version;
};

// {typeTitre, apprenant, moduleNom, note, dateReussite, dateDelivrance, reference}. Refus :
// autre chose qu'un objet, `typeTitre` inconnu, référence vide, trop longue ou hors de
// [A-Z0-9-], date hors forme JJ/MM/AAAA, note d'un certificat hors de 0…20.
Resultat<DemandeTitre> lireDemandeTitre(const Json& json);

// « Certificat-KORVAN-<référence>.pdf » ou « Diplome-KORVAN-<référence>.pdf ».
std::string nomFichierTitre(const DemandeTitre& demande);

// Nom imprimé pour un compte : son nom complet rogné, sinon son identifiant rogné.
std::string nomApprenant(std::string_view nomComplet, std::string_view identifiant);

// Note écrite comme sur le titre : entière sans décimale (16), sinon avec une virgule (15,5).
std::string texteNote(double note);

// Le nom et le module sont coupés aux mêmes bornes que par lireDemandeTitre, d'où qu'ils viennent.
Resultat<DocumentPdf> rendreTitrePdf(const DemandeTitre& demande);

}  // namespace korvan
