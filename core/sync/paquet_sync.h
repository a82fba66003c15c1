// Paquet de synchronisation entre installations sans réseau commun : un fichier JSON qui porte
// les fiches des cinq modules (jamais celles de formation) et les tombstones.
//
// Export : {version_format 1, appareil_emetteur, genere_le, tables, tombstones}, indenté de deux
// espaces, nommé "sync-ztr-<ms>.json". `appareil_emetteur` est tiré une fois par installation
// et gardé dans `meta` ("appareil_sync").
//
// Import : le texte est lu et vérifié en entier avant toute écriture (JSON, version_format 1,
// `tables` objet dont chaque table de module présente est une liste, `tombstones` liste,
// 256 Mio au plus) ; toute faute : kPaquetSyncInvalide et rien d'écrit. La lecture est
// sélective : les membres inconnus, les tables hors modules, les éléments qui ne sont pas des
// objets ne sont jamais construits (un paquet de tableaux vides ne coûte que son texte). Une
// fiche qui n'est pas un objet à `id` texte non vide, ou dont `version_enregistrement` n'est pas
// un entier de 1 à 2^53 − 1, est sautée et comptée. Puis les tombstones reçus sont
// appliqués par le magasin, et chaque table est fusionnée dans UNE transaction (lecture de la
// table locale, fiches ajoutées et remplacées telles quelles, conflits ajoutés à la liste en
// attente) : le mutex d'écriture de la base la sérialise avec le cycle d'échange et toute
// autre écriture, qui ne peut donc être écrasée à numéro de version égal.
// Fils : sûr entre fils (la base se protège).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/sync/fusion_sync.h"

namespace korvan {

inline constexpr std::string_view kCleAppareilSync = "appareil_sync";
inline constexpr std::size_t kTaillePaquetSyncMax = 256u * 1024u * 1024u;
// Profondeur et membres : ceux de toute lecture ; la taille : celle du paquet.
// Profondeur et membres : ceux de toute lecture ; la taille : celle du paquet ; 3 millions de
// valeurs gardées (≈ 200 000 fiches) bornent la mémoire de l'arbre à ≈ 200 Mio.
inline constexpr LimitesJson kLimitesPaquetSync{kTaillePaquetSyncMax, 64, 10000, 3000000};

namespace message {
inline constexpr std::string_view kPaquetSyncInvalide = "Fichier de synchronisation invalide.";
}  // namespace message

// "sync-ztr-" + ms décimales + ".json".
std::string nomFichierPaquetSync(std::int64_t ms);

// L'identifiant de cette installation, tiré et stocké au premier appel.
Resultat<std::string> appareilEmetteur(BaseDonnees& base);

struct PaquetExporte {
  std::string nomFichier;
  std::string texte;
  std::size_t suppressions = 0;  // tombstones portés
};

Resultat<PaquetExporte> exporterPaquetSync(BaseDonnees& base, std::int64_t ms);

// Un paquet lu et vérifié, prêt à appliquer.
struct PaquetLu {
  Json tombstones = Json::array();
  std::vector<std::pair<std::string, std::vector<Json>>> tables;  // dans l'ordre des modules
  std::size_t ignorees = 0;         // éléments qui ne sont pas des fiches à `id` texte
  std::size_t horsVersion = 0;      // fiches à version hors de 1..2^53 − 1
};

// Erreur : toujours kPaquetSyncInvalide (Invalide).
Resultat<PaquetLu> lirePaquetSync(std::string_view texte);

struct BilanImportSync {
  std::size_t ajoutes = 0;
  std::size_t misAJour = 0;
  std::size_t supprimes = 0;
  std::size_t ignorees = 0;
  std::size_t horsVersion = 0;
  std::vector<ConflitSync> conflits;  // ceux de cet import
  // "Synchronisation : A ajouté(s), …", suivi des éléments écartés quand il y en a.
  std::string message() const;
};

// Import au nom de `auteur` (le compte de la session). Paquet refusé : kPaquetSyncInvalide,
// rien d'écrit. Échec de stockage en cours : kPaquetSyncInvalide, ce qui a été validé avant
// reste (les tombstones, les tables déjà fusionnées).
Resultat<BilanImportSync> importerPaquetSync(BaseDonnees& base, std::string_view texte, std::string_view auteur);

}  // namespace korvan
