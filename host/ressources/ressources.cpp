/*
 * Looks up an embedded file by its path in a constant table, then decompresses it into a fresh
 * string owned by the caller.
 */
#include "host/ressources/ressources.h"

#include <brotli/decode.h>

#include <algorithm>

#include "host/ressources/table_ressources.h"

namespace korvan {

std::optional<RessourceDecompressee> trouverRessource(std::string_view chemin) {
  if (chemin.empty() || chemin == "/") chemin = "/index.html";
  const auto table = detail::tableRessources();
  // The binary search needs the table sorted by path in string_view order. It finds the first
  // entry not less than the path, so equality is still checked afterwards.
  const auto it = std::lower_bound(table.begin(), table.end(), chemin,
                                   [](const detail::EntreeRessource& e, std::string_view c) { return e.chemin < c; });
  if (it == table.end() || it->chemin != chemin) return std::nullopt;
  RessourceDecompressee r;
  r.typeMedia = std::string(it->typeMedia);
  r.octets.resize(it->tailleBrute);
  // On input this is the output capacity, on return the number of bytes written; both must equal
  // tailleBrute.
  std::size_t taille = r.octets.size();
  const auto etat = BrotliDecoderDecompress(it->tailleCompressee, detail::octetsCompresses() + it->decalage, &taille,
                                            reinterpret_cast<std::uint8_t*>(r.octets.data()));
  // Une table corrompue est une faute de construction : ressource tenue pour absente.
  if (etat != BROTLI_DECODER_RESULT_SUCCESS || taille != it->tailleBrute) return std::nullopt;
  return r;
}

std::vector<InfoRessource> listerRessources() {
  std::vector<InfoRessource> liste;
  // Only table metadata is copied, in table order, and nothing is decompressed.
  for (const auto& e : detail::tableRessources())
    liste.push_back({std::string(e.chemin), e.tailleBrute, e.tailleCompressee});
  return liste;
}

}  // namespace korvan
