// Fichier d'une copie de sécurité de l'installation entière (« ztr-copie-AAAAMMJJ-HHMMSS.korvan-copie »).
//
// Octets, dans l'ordre :
//   0   8  magie « KORVANCP » (ASCII)
//   8   1  version du format : 1
//   9   1  dérivation : 1 = PBKDF2-HMAC-SHA-256
//  10   1  compression : 1 = Brotli (flux RFC 7932)
//  11   1  réservé, 0
//  12   4  itérations de la dérivation, entier non signé grand-boutiste (1 à 10 000 000)
//  16  16  sel de la dérivation
//  32  12  vecteur d'initialisation AES-GCM
//  44   4  réservé, 0
//  48   …  chiffré AES-256-GCM du fichier SQLite compressé, puis l'étiquette de 16 octets
// Les 48 octets de l'en-tête sont les données additionnelles authentifiées du GCM : changer
// un seul de ses octets fait refuser le fichier. La clé (32 octets) est PBKDF2-HMAC-SHA-256
// de la phrase (UTF-8, telle quelle), du sel et des itérations ; elle n'est jamais dans le
// fichier. Le clair est un fichier SQLite complet (VACUUM INTO), jamais une copie brute.
//
// Lecture et écriture en flux, par blocs de 1 Mio : la mémoire ne dépend pas de la taille de
// la base. Un fichier lu est hostile : la décompression est plafonnée (kTailleBaseCopieMax) et
// rien de ce qui sort n'est utilisable avant la vérification de l'étiquette (le fichier de
// sortie est effacé sinon). Fonctions sûres entre fils.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

inline constexpr std::string_view kMagieCopie = "KORVANCP";
inline constexpr std::size_t kOctetsEnteteCopie = 48;
inline constexpr std::uint64_t kTailleBaseCopieMax = 16ull * 1024 * 1024 * 1024;

namespace message {
inline constexpr std::string_view kCopieIllisible =
    "Phrase incorrecte, ou copie endommagée ou tronquée : rien n'a été modifié.";
inline constexpr std::string_view kCopieVersionInconnue =
    "Cette copie vient d'une version plus récente du programme : mettez le programme à jour pour la restaurer.";
}  // namespace message

struct EnteteCopie {
  std::uint8_t version = 1;
  std::uint32_t iterations = 600000;
  std::array<std::uint8_t, 16> sel{};
  std::array<std::uint8_t, 12> iv{};

  std::array<std::uint8_t, kOctetsEnteteCopie> octets() const;
};

// L'en-tête d'un fichier. Erreur (Invalide) : trop court, magie fausse (kCopieIllisible),
// version ou algorithmes inconnus (kCopieVersionInconnue), itérations hors bornes.
Resultat<EnteteCopie> lireEnteteCopie(const std::filesystem::path& copie);

// Avancement, de 0 à 1.
using Progression = std::function<void(double)>;

// Compresse et chiffre `base` (un fichier SQLite) dans `cible`, écrite atomiquement. `cle` :
// 32 octets, dérivée de `entete.sel` et `entete.iterations` ; `entete.iv` doit être neuf.
Resultat<void> ecrireCopie(const std::filesystem::path& base, const std::filesystem::path& cible,
                           std::span<const std::uint8_t> cle, const EnteteCopie& entete,
                           const Progression& progression = {});

// Déchiffre et décompresse `copie` dans `sortie` (créée ou remplacée). Erreur : kCopieIllisible
// (clé fausse, étiquette, flux tronqué ou altéré, plafond dépassé), kCopieVersionInconnue, ou
// le message du système quand `sortie` ne s'écrit pas ; `sortie` n'existe plus alors.
Resultat<void> lireCopie(const std::filesystem::path& copie, std::span<const std::uint8_t> cle,
                         const std::filesystem::path& sortie, const Progression& progression = {});

// Clé d'une copie depuis la phrase (la dérivation coûte ≈ 0,2 s à 600 000 itérations).
Resultat<std::array<std::uint8_t, 32>> deriverCleCopie(std::string_view phrase, const EnteteCopie& entete);

}  // namespace korvan
