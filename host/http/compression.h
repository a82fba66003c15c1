// Compression gzip des réponses, seulement quand la requête l'accepte (Accept-Encoding) et
// pour les types textuels (JSON, HTML, JavaScript, CSS, SVG, texte) : un instantané JSON
// se réduit d'un ordre de grandeur sur le Wi-Fi. Les corps trop petits partent tels quels.
// Fonctions sans état partagé ; CacheGzip est sûr entre fils.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/http/reponse.h"
#include "host/http/requete.h"

namespace korvan {

// En dessous, l'en-tête gzip coûte plus qu'il ne rapporte.
inline constexpr std::size_t kTailleMinGzip = 256;

// Vrai quand Accept-Encoding nomme gzip (ou *) sans « q=0 ».
bool accepteGzip(const RequeteHttp& requete);

// Type qui gagne à être compressé (les images et polices le sont déjà).
bool typeCompressible(std::string_view type_contenu);

// Flux gzip complet (RFC 1952) ; rien si zlib échoue (mémoire).
std::optional<std::string> gzipper(std::string_view octets);

// Réponses compressées déjà calculées, par clé (l'étiquette d'un fichier statique) : les
// ressources de l'interface ne sont compressées qu'une fois. Borné en octets retenus.
class CacheGzip {
 public:
  explicit CacheGzip(std::size_t octets_max = 32u * 1024u * 1024u) : octetsMax_(octets_max) {}
  std::shared_ptr<const std::string> trouver(const std::string& cle);
  void ranger(const std::string& cle, std::shared_ptr<const std::string> octets);

 private:
  std::mutex m_;
  std::size_t octetsMax_;
  std::size_t octets_ = 0;
  std::list<std::string> ordre_;  // du plus ancien au plus récent
  std::unordered_map<std::string, std::shared_ptr<const std::string>> entrees_;
};

// Compresse le corps (corps et suite) quand la requête l'accepte, que le type s'y prête et
// que le corps est assez grand ; pose alors « Content-Encoding: gzip ». « Vary:
// Accept-Encoding » accompagne toute réponse d'un type compressible. `cache` et `cle` (non
// vide) : la forme compressée est reprise ou gardée sous cette clé.
void compresserSiAccepte(ReponseHttp& reponse, const RequeteHttp& requete, CacheGzip* cache = nullptr,
                         const std::string& cle = {});

}  // namespace korvan
