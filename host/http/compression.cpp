/*
 * Decides whether a response may be sent as gzip and, if so, replaces its body with the compressed
 * bytes. compresserSiAccepte drives the rest: it tests the type, the request and the size, looks
 * in the optional cache, and calls gzipper on a miss. Compressed bodies are held through shared
 * pointers, so the cache and several responses can use the same bytes.
 */
#include "host/http/compression.h"

#include <zlib.h>

#include <algorithm>

#include "core/commun/texte.h"

namespace korvan {
namespace {

std::string_view rognerVue(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// « q=0 », « q=0.0 », « q=0.000 » : refus explicite.
bool qualiteNulle(std::string_view parametres) {
  // Without a further ";" the search gives npos, which min brings back to the size; pos then
  // passes the end and the loop stops. The first q found decides: "0.000" holds only zeros and
  // dots, while the 5 in "0.5" makes it an acceptance.
  std::size_t pos = 0;
  while (pos <= parametres.size()) {
    const std::size_t fin = std::min(parametres.find(';', pos), parametres.size());
    const std::string_view p = rognerVue(parametres.substr(pos, fin - pos));
    if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
      const std::string_view v = p.substr(2);
      return !v.empty() && v.find_first_not_of("0.") == std::string_view::npos;
    }
    pos = fin + 1;
  }
  return false;
}

}  // namespace

bool accepteGzip(const RequeteHttp& requete) {
  for (const std::string_view valeur : requete.valeursEntete("accept-encoding")) {
    std::size_t pos = 0;
    while (pos <= valeur.size()) {
      const std::size_t fin = std::min(valeur.find(',', pos), valeur.size());
      const std::string_view element = rognerVue(valeur.substr(pos, fin - pos));
      const std::size_t pv = element.find(';');
      const std::string nom = minusculesAscii(rognerVue(element.substr(0, pv)));
      if ((nom == "gzip" || nom == "x-gzip" || nom == "*") &&
          !(pv != std::string_view::npos && qualiteNulle(element.substr(pv + 1))))
        return true;
      pos = fin + 1;
    }
  }
  return false;
}

// Prefixes are compared so that a type followed by parameters, such as "text/html; charset=utf-8",
// still matches.
bool typeCompressible(std::string_view type) {
  const std::string t = minusculesAscii(type);
  return t.rfind("text/", 0) == 0 || t.rfind("application/json", 0) == 0 ||
         t.rfind("application/javascript", 0) == 0 || t.rfind("image/svg+xml", 0) == 0;
}

std::optional<std::string> gzipper(std::string_view octets) {
  z_stream z{};
  // 15 + 16 : fenêtre de 32 Kio et enveloppe gzip. Au-delà de 1 Mio (l'instantané entier), le
  // niveau 1 : trois fois plus rapide, à peine moins serré sur du JSON.
  const int niveau = octets.size() > (1u << 20) ? 1 : 6;
  if (deflateInit2(&z, niveau, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string sortie;
  // deflateBound gives the worst-case size for the settings just initialised, so a single call
  // with Z_FINISH can complete the stream.
  sortie.resize(deflateBound(&z, static_cast<uLong>(octets.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  z.avail_in = static_cast<uInt>(octets.size());
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  const int rc = deflate(&z, Z_FINISH);
  // The size is taken and the zlib state released before rc is tested, so the failure path frees
  // it too.
  const std::size_t ecrits = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  sortie.resize(ecrits);
  return sortie;
}

// The returned pointer shares ownership: the bytes stay valid for the caller even if the entry is
// evicted right after.
std::shared_ptr<const std::string> CacheGzip::trouver(const std::string& cle) {
  std::lock_guard l(m_);
  const auto it = entrees_.find(cle);
  return it == entrees_.end() ? nullptr : it->second;
}

void CacheGzip::ranger(const std::string& cle, std::shared_ptr<const std::string> octets) {
  // An entry larger than the whole budget would push out every other one and then itself.
  if (!octets || octets->size() > octetsMax_) return;
  std::lock_guard l(m_);
  // Two threads can miss and compress the same key at once; the first result stays. Counting the
  // second would put the key twice in ordre_, and its later eviction would look for an entry
  // already gone.
  if (entrees_.contains(cle)) return;
  octets_ += octets->size();
  entrees_.emplace(cle, std::move(octets));
  ordre_.push_back(cle);
  // Eviction follows insertion order, not use. With a limit of 100 and entries of 60 then 30,
  // adding 40 gives 130, so the 60 leaves and 70 remain.
  while (octets_ > octetsMax_ && !ordre_.empty()) {
    const auto it = entrees_.find(ordre_.front());
    octets_ -= it->second->size();
    entrees_.erase(it);
    ordre_.pop_front();
  }
}

void compresserSiAccepte(ReponseHttp& reponse, const RequeteHttp& requete, CacheGzip* cache, const std::string& cle) {
  if (!typeCompressible(reponse.typeContenu)) return;
  for (const auto& [nom, valeur] : reponse.entetesSupplementaires)
    if (minusculesAscii(nom) == "content-encoding") return;
  // Added before the request is examined, because the uncompressed form depends on Accept-Encoding
  // just as much.
  reponse.entetesSupplementaires.emplace_back("Vary", "Accept-Encoding");
  if (!accepteGzip(requete) || reponse.tailleCorps() < kTailleMinGzip || requete.methode == "HEAD") return;
  std::shared_ptr<const std::string> compresse;
  if (cache != nullptr && !cle.empty()) compresse = cache->trouver(cle);
  if (!compresse) {
    // The temporary from corpsComplet lives until the end of this statement, and gzipper returns
    // its own string. Keeping the view in a variable first would leave it dangling.
    auto fait = gzipper(reponse.suite.empty() ? std::string_view(reponse.corps) : std::string_view(reponse.corpsComplet()));
    if (!fait) return;  // mémoire : la réponse part non compressée
    compresse = std::make_shared<const std::string>(std::move(*fait));
    if (cache != nullptr && !cle.empty()) cache->ranger(cle, compresse);
  }
  reponse.corps.clear();
  reponse.suite = {std::move(compresse)};
  reponse.entetesSupplementaires.emplace_back("Content-Encoding", "gzip");
}

}  // namespace korvan
