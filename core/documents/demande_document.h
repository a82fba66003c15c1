// `DemandeDocumentA4` : la demande de document A4 (fiche, liste, fiche vierge) telle que
// l'interface l'assemble, lue depuis son JSON. La lecture ne fait confiance à rien (les
// collaborateurs l'envoient par le réseau) : tout membre absent, mal typé ou hors des valeurs
// permises prend sa valeur par défaut, et la demande lue est toujours cohérente (chaque rangée
// a une cellule par colonne, les largeurs font 100 %). Seules les bornes ci-dessous refusent
// une demande. Fonctions pures, sûres entre fils.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

enum class Orientation { Portrait, Paysage };
enum class Densite { Compact, Normal, Confort };
enum class AlignementH { Gauche, Centre, Droite };
enum class AlignementV { Haut, Milieu, Bas };

// Alignement effectif d'une cellule ou d'un en-tête ; un membre absent ou d'une valeur
// inconnue reste vide (la colonne, puis la gauche, décident de `h` ; sans `v`, pas d'espace
// ajouté ; sans `pad`, « normal »).
struct AlignementCellule {
  std::optional<AlignementH> h;
  std::optional<AlignementV> v;
  std::optional<Densite> pad;
};

struct StructureDocument {
  std::string nomOrganisme;
  std::vector<std::string> niveaux;  // lignes non vides
  std::string mentionsDroite;        // plusieurs lignes
  bool afficherLogo = false;
  std::string logoDataUrl;
  std::string villeSignature;
  std::string signataireTitre;
  std::string signataireNom;
  std::string signataireFonction;
  bool apposerSignature = false;
  std::string signatureDataUrl;
  bool apposerCachet = false;
  std::string cachetDataUrl;
};

struct DemandeDocumentA4 {
  std::string titre;
  std::string reference;  // vide : pas de ligne « Réf. »
  std::string dateDocument;
  StructureDocument structure;
  std::vector<std::string> entetes;                  // N colonnes
  std::vector<std::vector<std::string>> lignes;      // chacune de N cellules
  std::vector<std::string> ligneTotaux;              // vide, ou N cellules
  std::vector<std::optional<AlignementH>> alignements;                          // N
  std::vector<std::optional<AlignementCellule>> alignementsEntetes;             // N
  std::vector<std::vector<std::optional<AlignementCellule>>> alignementsCellules;  // une par rangée, N chacune
  Densite densite = Densite::Normal;
  std::vector<double> largeurs;  // N fractions de la largeur utile, somme 1
  bool signable = false;
  Orientation orientation = Orientation::Portrait;
  // Rangées du corps par page (les pages de l'aperçu) ; vide : le moteur coupe seul.
  std::vector<std::size_t> rangeesParPage;
  double hauteurMinRangeePt = 0;  // rangées du corps, en points ; 0 : celle du texte
  std::string mentionFinale;  // paragraphe après le tableau (somme en toutes lettres), vide : aucun
};

// Bornes d'une demande. Au-delà des trois premières, la demande est refusée (message
// français) ; les textes trop longs sont coupés et finis par « … ».
inline constexpr std::size_t kColonnesMax = 64;
inline constexpr std::size_t kRangeesMax = 20000;
inline constexpr std::size_t kCellulesMax = 200000;  // rangées × colonnes, totaux compris
inline constexpr std::size_t kOctetsCelluleMax = 20000;
inline constexpr std::size_t kOctetsTexteMax = 1000;  // titre, dates, lignes d'en-tête et de signature
inline constexpr std::size_t kLignesEnteteMax = 12;   // lignes de `niveaux`, puis de `mentionsDroite`
inline constexpr double kHauteurMinRangeeMaxPt = 200;
inline constexpr std::size_t kOctetsImageMax = 32u * 1024u * 1024u;  // texte d'une data URL

// Message du refus des bornes.
inline constexpr const char* kMessageDemandeTropGrande =
    "Document trop volumineux : au plus 64 colonnes, 20 000 lignes et 200 000 cellules.";
inline constexpr const char* kMessageDemandeInvalide = "Demande de document invalide : objet JSON attendu.";

// Lecture défensive. Cellules : un texte tel quel, un nombre en son écriture JSON, toute autre
// valeur vide. Rangées : une valeur qui n'est pas une liste devient une rangée vide ; trop de
// cellules : les dernières sont ignorées ; trop peu : complétées par des cellules vides. Sans
// en-têtes, le nombre de colonnes est celui de la plus longue rangée (en-têtes vides).
// Découpage en pages : seulement des entiers positifs dont la somme est le nombre de rangées ;
// sinon ignoré. Hauteur minimale des rangées : un nombre de 0 à kHauteurMinRangeeMaxPt, sinon 0.
// Largeurs : seulement une par colonne, toutes positives et finies, de somme 99 à 101 % ;
// sinon des colonnes égales. Orientation et densité inconnues : portrait, « normal ».
// Les textes sont rendus imprimables : UTF-8 valide, caractères de contrôle retirés (sauf la
// fin de ligne), fins de ligne CR LF ramenées à LF.
Resultat<DemandeDocumentA4> lireDemandeDocument(const Json& json);

// Texte imprimable d'au plus `octetsMax` octets (coupé sur un caractère, suivi de « … »).
std::string texteImprimable(std::string_view texte, std::size_t octetsMax);

}  // namespace korvan
