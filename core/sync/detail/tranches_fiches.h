// Découpe d'un grand texte venu de l'extérieur (paquet de synchronisation, charge utile d'une
// sauvegarde) sans construire ses fiches : une seule lecture en flux relève, pour chaque fiche
// retenue, la tranche du texte qu'elle occupe (8 octets), et ne garde rien d'autre. Les fiches
// sont ensuite analysées une à une au moment de les écrire : la mémoire de l'import ne dépend
// plus que du texte lui-même, de la plus grosse fiche et du nombre de fiches (plafonné).
//
// Ce qui est vérifié pendant la lecture : JSON strict, racine objet, genre des membres examinés
// (règles de lirePaquetSync et de la restauration), profondeur (64, racine comprise), membres
// par objet (10 000), longueur d'une fiche (1 Mio de texte), nombre de fiches et de
// suppressions. Un élément de table qui n'est pas une fiche à `id` texte non vide, ou dont
// `version_enregistrement` n'est pas un entier de 1 à 2^53 − 1, est compté et oublié. Un
// membre répété : sa dernière valeur compte (comme la lecture ordinaire).
// Fonction pure : sûre entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan::detail {

// Plafonds : une fiche réelle fait quelques centaines d'octets (64 Kio compacts au plus une
// fois écrite) ; 500 000 fiches dépassent de loin un atelier ; la base ne garde que 2 000
// suppressions, un paquet honnête n'en porte pas davantage.
inline constexpr std::size_t kTrancheFicheMax = 1024u * 1024u;
inline constexpr std::size_t kFichesDocumentMax = 500000;
inline constexpr std::size_t kSuppressionsDocumentMax = 20000;

struct Tranche {
  std::uint32_t debut = 0;
  std::uint32_t longueur = 0;
  std::string_view dans(std::string_view texte) const { return texte.substr(debut, longueur); }
};

struct TableEnTranches {
  std::string table;
  std::vector<Tranche> fiches;   // objets à `id` texte non vide et version admise, dans l'ordre
  std::size_t ignorees = 0;      // éléments qui ne sont pas des fiches à `id` texte
  std::size_t horsVersion = 0;   // fiches à version hors de 1..2^53 − 1
};

struct DocumentEnTranches {
  std::vector<TableEnTranches> tables;  // tables de modules présentes comme listes, ordre des modules
  std::vector<Tranche> tombstones;      // paquet : éléments objets de `tombstones`
  bool avecTombstones = false;          // paquet : `tombstones` présent (une liste)
  std::optional<Tranche> structure;     // sauvegarde : `structure` quand c'est un objet
  Json versionFormat;                   // paquet : `version_format` s'il est scalaire, sinon null
};

enum class FormeDocument {
  // {version_format, tables: {<table>: [fiches]}, tombstones: [objets]} ; `tables` non objet,
  // une table de module non liste ou `tombstones` non liste refusent le paquet.
  Paquet,
  // {application, exporte_le, structure, <table>: [fiches]} ; un élément de table qui n'est pas
  // un objet à `id` texte refuse la sauvegarde ; une table qui n'est pas une liste est sautée.
  Sauvegarde,
};

// Erreur (Invalide) : le message est vide pour un texte mal formé ; pour un plafond franchi,
// c'est la cause en français (« Plus de 500 000 fiches. »), à mettre après le message de
// refus de l'appelant.
Resultat<DocumentEnTranches> decouperDocument(std::string_view texte, FormeDocument forme);

// Analyse d'une fiche découpée (sa tranche tient déjà les bornes vérifiées ci-dessus).
Resultat<Json> lireTranche(std::string_view texte, Tranche t);

}  // namespace korvan::detail
