/*
 * Checks the negotiation, the compressed bytes and the cache by running compresserSiAccepte on
 * responses built in memory. Small helpers build a request with a chosen Accept-Encoding, find a
 * response header and inflate the result, so a body can be compared with what it was before. The
 * refusal cases vary one condition at a time.
 */
#include "host/http/compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace korvan {
namespace {

RequeteHttp requeteAvec(std::string accept_encoding) {
  RequeteHttp r;
  r.methode = "GET";
  // An empty argument means no header at all, not a header with an empty value.
  if (!accept_encoding.empty()) r.entetes.emplace_back("accept-encoding", std::move(accept_encoding));
  return r;
}

std::string degzipper(const std::string& octets) {
  z_stream z{};
  // With this window setting zlib accepts only the gzip envelope, so a bare zlib stream would
  // fail. The output buffer is fixed at 1 MiB: a larger body would not reach Z_STREAM_END.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string sortie(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  z.avail_in = static_cast<uInt>(octets.size());
  z.next_out = reinterpret_cast<Bytef*>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  sortie.resize(z.total_out);
  inflateEnd(&z);
  return sortie;
}

// The name is compared exactly, so these tests also pin the spelling of the headers.
const std::string* entete(const ReponseHttp& r, std::string_view nom) {
  for (const auto& [n, v] : r.entetesSupplementaires)
    if (n == nom) return &v;
  return nullptr;
}

TEST(Compression, AcceptEncodingLuCommeLesNavigateursLEnvoient) {
  struct Cas {
    const char* valeur;
    bool accepte;
  };
  // The mixed row "deflate, GZIP ; q=0.5" covers the second position, upper case and spaces before
  // the parameter in one go.
  for (const Cas& c : {Cas{"gzip, deflate, br", true}, Cas{"br", false}, Cas{"gzip;q=0", false},
                       Cas{"deflate, GZIP ; q=0.5", true}, Cas{"*", true}, Cas{"gzip;q=0.000, br", false},
                       Cas{"identity", false}, Cas{"", false}})
    EXPECT_EQ(accepteGzip(requeteAvec(c.valeur)), c.accepte) << c.valeur;
}

TEST(Compression, UnCorpsJsonAccepteEstCompresseEtSeRelitALIdentique) {
  std::string json = "[";
  for (int i = 0; i < 500; ++i) json += R"({"id":"f)" + std::to_string(i) + R"(","client":"Ngoma & fils"},)";
  // The loop leaves a comma after the last object; overwriting it closes the array and makes the
  // text valid JSON.
  json.back() = ']';
  ReponseHttp r = ReponseHttp::json(200, *lireJson(json));
  // Un corps en morceaux partagés (le miroir) est compressé d'un seul flux.
  r.suite.push_back(std::make_shared<const std::string>(std::string(300, ' ')));
  // Must be taken before compression, which replaces the body.
  const std::string attendu = r.corpsComplet();
  compresserSiAccepte(r, requeteAvec("gzip, br"));
  ASSERT_NE(entete(r, "Content-Encoding"), nullptr);
  EXPECT_EQ(*entete(r, "Vary"), "Accept-Encoding");
  // Requires a result at least five times smaller, which repetitive JSON like this easily allows.
  EXPECT_LT(r.tailleCorps() * 5, attendu.size());
  EXPECT_EQ(degzipper(r.corpsComplet()), attendu);
}

TEST(Compression, RienDeCompresseSansAccordNiPourUnPetitCorpsNiPourUneImage) {
  const std::string grand(4000, 'a');
  ReponseHttp sans = ReponseHttp::texte(200, grand);
  compresserSiAccepte(sans, requeteAvec(""));
  EXPECT_EQ(entete(sans, "Content-Encoding"), nullptr);
  EXPECT_NE(entete(sans, "Vary"), nullptr) << "un cache intermédiaire doit savoir que la forme dépend de la requête";
  EXPECT_EQ(sans.corps, grand);

  // The request accepts gzip and the type qualifies, but 11 bytes are below the minimum of 256.
  ReponseHttp petit = ReponseHttp::json(200, Json{{"ok", true}});
  compresserSiAccepte(petit, requeteAvec("gzip"));
  EXPECT_EQ(entete(petit, "Content-Encoding"), nullptr);
  EXPECT_EQ(petit.corps, R"({"ok":true})");

  // Large enough and accepted, so the type alone stops it, and even Vary must be absent.
  ReponseHttp image;
  image.typeContenu = "image/png";
  image.corps = grand;
  compresserSiAccepte(image, requeteAvec("gzip"));
  EXPECT_TRUE(image.entetesSupplementaires.empty());
}

TEST(Compression, LeCacheNeCompressequUneFois) {
  CacheGzip cache;
  ReponseHttp a = ReponseHttp::texte(200, std::string(5000, 'x'));
  // Copied before the first call, so both start uncompressed.
  ReponseHttp b = a;
  compresserSiAccepte(a, requeteAvec("gzip"), &cache, "\"e1\"");
  compresserSiAccepte(b, requeteAvec("gzip"), &cache, "\"e1\"");
  ASSERT_EQ(a.suite.size(), 1u);
  // Addresses are compared because compressing twice would give equal bytes in two separate
  // strings.
  EXPECT_EQ(a.suite[0].get(), b.suite[0].get());
}

}  // namespace
}  // namespace korvan
