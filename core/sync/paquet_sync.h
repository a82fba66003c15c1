// Paquet de synchronisation entre installations sans réseau commun : un fichier JSON qui porte
// les fiches des cinq modules (jamais celles de formation) et les tombstones.
//
// Export : {version_format 1, appareil_emetteur, genere_le, tables, tombstones}, indenté de deux
// espaces, nommé "sync-ztr-<ms>.json". `appareil_emetteur` est tiré une fois par installation
// et gardé dans `meta` ("appareil_sync").
//
// Import : le texte est découpé et vérifié en entier avant toute écriture (JSON,
// version_format 1, `tables` objet dont chaque table de module présente est une liste,
// `tombstones` liste, 256 Mio au plus, plafonds de detail/tranches_fiches.h) ; toute faute :
// kPaquetSyncInvalide (suivi de la cause quand un plafond est franchi) et rien d'écrit. Rien
// n'est construit pendant cette lecture : seules les places des fiches retenues dans le texte
// sont notées, et chaque fiche est analysée au moment d'être fusionnée. Une fiche qui n'est pas
// un objet à `id` texte non vide, ou dont `version_enregistrement` n'est pas un entier de 1 à
// 2^53 − 1, est sautée et comptée. Puis, dans UNE transaction : les tombstones reçus, puis
// chaque table dans l'ordre des modules (fiche d'ici lue par son id, fiche reçue ajoutée ou
// remplacée telle quelle, conflits ajoutés à la liste en attente). Une panne au milieu annule
// tout ; le mutex d'écriture de la base sérialise l'import avec le cycle d'échange et toute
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
#include "core/sync/detail/tranches_fiches.h"
#include "core/sync/fusion_sync.h"

namespace korvan {

inline constexpr std::string_view kCleAppareilSync = "appareil_sync";
inline constexpr std::size_t kTaillePaquetSyncMax = 256u * 1024u * 1024u;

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

// Un paquet découpé et vérifié, prêt à appliquer ; ses tranches renvoient au texte lu, qui doit
// vivre au moins aussi longtemps.
struct PaquetLu {
  detail::DocumentEnTranches document;
  std::size_t ignorees = 0;         // éléments qui ne sont pas des fiches à `id` texte
  std::size_t horsVersion = 0;      // fiches à version hors de 1..2^53 − 1
};

// Erreur (Invalide) : kPaquetSyncInvalide, suivi de la cause quand un plafond est franchi.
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

// Import au nom de `auteur` (le compte de la session). Paquet refusé ou échec de stockage en
// cours : kPaquetSyncInvalide, rien d'écrit. Un conflit par fiche : un id répété dans le paquet
// garde la place de son premier conflit et la fiche du dernier (comme la liste en attente).
Resultat<BilanImportSync> importerPaquetSync(BaseDonnees& base, std::string_view texte, std::string_view auteur);

}  // namespace korvan
