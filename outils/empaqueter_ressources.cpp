// Outil de construction : compresse en Brotli chaque fichier de l'interface construite et
// écrit (1) un fichier binaire des octets compressés, inclus par .incbin, (2) la table C++
// des entrées triées par chemin. Affiche les tailles totales brute et compressée.
//   empaqueter_ressources <dossier dist> <sortie.bin> <sortie.cpp>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/ressources/type_media.h"

namespace fs = std::filesystem;

namespace {

// One table entry: decalage and compresse delimit the file's bytes inside the blob, while brut is
// its size before compression.
struct Fichier {
  std::string chemin;
  std::string type;
  std::size_t decalage = 0;
  std::size_t compresse = 0;
  std::size_t brut = 0;
};

// Makes a path fit inside a C++ string literal: a"b becomes a\"b, and a backslash is doubled.
std::string echapper(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c == '"' || c == '\\') r.push_back('\\');
    r.push_back(c);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage : empaqueter_ressources <dist> <sortie.bin> <sortie.cpp>\n");
    return 2;
  }
  const fs::path dist = argv[1];
  // Checked before any output is written, so a missing interface build leaves earlier results
  // untouched.
  if (!fs::exists(dist / "index.html")) {
    std::fprintf(stderr, "Interface non construite : %s/index.html absent\n", dist.c_str());
    return 1;
  }
  std::vector<fs::path> chemins;
  for (const auto& e : fs::recursive_directory_iterator(dist))
    if (e.is_regular_file()) chemins.push_back(e.path());

  std::vector<Fichier> fichiers;
  std::string blob;
  std::size_t totalBrut = 0;
  for (const auto& p : chemins) {
    std::ifstream f(p, std::ios::binary);
    std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> sortie(BrotliEncoderMaxCompressedSize(octets.size()) + 16);
    // Works both ways: it gives the encoder the buffer's capacity, then receives the number of
    // bytes really written.
    std::size_t taille = sortie.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, octets.size(),
                               reinterpret_cast<const std::uint8_t*>(octets.data()), &taille, sortie.data())) {
      std::fprintf(stderr, "Compression impossible : %s\n", p.c_str());
      return 1;
    }
    Fichier fi;
    // generic_string uses forward slashes on every platform, so dist/assets/app.js becomes
    // "/assets/app.js", the form a request path takes.
    fi.chemin = "/" + fs::relative(p, dist).generic_string();
    fi.type = korvan::typeMediaPourChemin(fi.chemin);
    // Read before the append, so it is where this file starts: with compressed sizes 120 and 80,
    // the offsets are 0 and 120.
    fi.decalage = blob.size();
    fi.compresse = taille;
    fi.brut = octets.size();
    blob.append(reinterpret_cast<const char*>(sortie.data()), taille);
    totalBrut += octets.size();
    fichiers.push_back(fi);
  }
  // The blob keeps the directory traversal order. Sorting only the entries is harmless because
  // each carries its own offset.
  std::sort(fichiers.begin(), fichiers.end(), [](const Fichier& a, const Fichier& b) { return a.chemin < b.chemin; });

  std::ofstream(argv[2], std::ios::binary) << blob;
  std::ostringstream cpp;
  // The byte array is declared extern "C" so that its name stays unmangled and can match the label
  // placed before the .incbin. Each row below follows the field order chemin, type, decalage,
  // compresse, brut, which must agree with EntreeRessource.
  cpp << "// Généré par empaqueter_ressources : ne pas modifier.\n"
         "#include \"host/ressources/table_ressources.h\"\n\n"
         "extern \"C\" const std::uint8_t korvan_ressources_octets[];\n\n"
         "namespace korvan::detail {\nnamespace {\nconstexpr EntreeRessource kTable[] = {\n";
  for (const auto& f : fichiers)
    cpp << "    {\"" << echapper(f.chemin) << "\", \"" << f.type << "\", " << f.decalage << "u, " << f.compresse << "u, "
        << f.brut << "u},\n";
  cpp << "};\n}  // namespace\n\n"
         "std::span<const EntreeRessource> tableRessources() { return kTable; }\n"
         "const std::uint8_t* octetsCompresses() { return korvan_ressources_octets; }\n\n"
         "}  // namespace korvan::detail\n";
  std::ofstream(argv[3]) << cpp.str();
  // The percentage is compressed over raw, so 25 means a quarter of the original size; a raw total
  // of zero prints 0 instead of dividing by it.
  std::printf("Ressources intégrées : %zu fichiers, %zu octets bruts, %zu octets compressés (%.0f %%)\n",
              fichiers.size(), totalBrut, blob.size(),
              totalBrut ? 100.0 * static_cast<double>(blob.size()) / static_cast<double>(totalBrut) : 0.0);
  return 0;
}
