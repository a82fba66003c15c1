/*
 * Turns a text into a QR symbol and then into an SVG image, either raw or as a data address usable
 * directly as an image source. The smallest version that holds the text is chosen, its bytes are
 * packed into data words, and correction words are computed and interleaved with them. The grid
 * first receives its fixed patterns, which also mark their modules as reserved. Data then fills
 * whatever is not reserved, so that order must be kept. One correction level and one mask are used
 * throughout, which lets the format bits be a constant.
 */
#include "core/accounts/qr_code.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace korvan {
namespace {

// One row of the version table. The data words are counted over all blocks and must divide evenly
// between them: version 6 has 136 words in 2 blocks, 68 each. Only the first `nombreCentres`
// entries of `centres` are meaningful.
struct VersionQr {
  int taille;
  int donnees;          // mots de données
  int correctionBloc;   // mots de correction par bloc
  int blocs;
  std::array<int, 3> centres;
  int nombreCentres;
};

// Niveau L, versions 1 à 8.
constexpr std::array<VersionQr, 8> kVersions{{
    {21, 19, 7, 1, {0, 0, 0}, 0},
    {25, 34, 10, 1, {6, 18, 0}, 2},
    {29, 55, 15, 1, {6, 22, 0}, 2},
    {33, 80, 20, 1, {6, 26, 0}, 2},
    {37, 108, 26, 1, {6, 30, 0}, 2},
    {41, 136, 18, 2, {6, 34, 0}, 2},
    {45, 156, 20, 2, {6, 22, 38}, 3},
    {49, 194, 24, 2, {6, 24, 42}, 3},
}};

constexpr uint32_t kFormatLMasque0 = 0x77C4;
constexpr uint32_t kInfoVersion7 = 0x07C94;
constexpr uint32_t kInfoVersion8 = 0x085BC;

// GF(256), polynôme 285, élément primitif 2 : exposants doublés pour sommer deux logarithmes
// sans réduction.
struct CorpsGalois {
  std::array<uint8_t, 512> exp{};
  std::array<int, 256> log{};
  CorpsGalois() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[static_cast<size_t>(i)] = static_cast<uint8_t>(x);
      log[static_cast<size_t>(x)] = i;
      x <<= 1;
      if (x & 0x100) x ^= 285;
    }
    // Two logarithms add up to at most 254 + 254 = 508, which stays inside the 512 entries.
    for (size_t i = 255; i < exp.size(); ++i) exp[i] = exp[i - 255];
  }
  uint8_t produit(uint8_t a, uint8_t b) const {
    // Zero has no logarithm, and its entry in `log` is just the initial value, so it must be
    // handled before the lookup.
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<size_t>(log[a] + log[b])];
  }
};

const CorpsGalois& corps() {
  static const CorpsGalois c;
  return c;
}

// Générateur ∏ (x + αⁱ), i de 0 à n − 1, coefficients du plus haut degré au plus bas (le
// premier, toujours 1, est omis).
std::vector<uint8_t> generateur(int n) {
  const CorpsGalois& g = corps();
  std::vector<uint8_t> poly{1};
  for (int i = 0; i < n; ++i) {
    // Multiplies by one more factor: the first line is the product by x, the second the product by
    // the constant, and addition is XOR. For n = 2 the coefficients go from 1 to 1, 1 and then to
    // 1, 3, 2, so the function returns 3, 2.
    std::vector<uint8_t> suivant(poly.size() + 1, 0);
    for (size_t j = 0; j < poly.size(); ++j) {
      suivant[j] ^= poly[j];
      suivant[j + 1] ^= g.produit(poly[j], g.exp[static_cast<size_t>(i)]);
    }
    poly = std::move(suivant);
  }
  poly.erase(poly.begin());
  return poly;
}

std::vector<uint8_t> correction(const uint8_t* bloc, size_t longueur, const std::vector<uint8_t>& gen) {
  const CorpsGalois& g = corps();
  // Polynomial division one byte at a time. `reste` always has as many bytes as there are
  // correction words: its first byte combines with the incoming one to give the factor, the rest
  // shifts left, and the generator times that factor is added. `gen` must not be empty.
  std::vector<uint8_t> reste(gen.size(), 0);
  for (size_t i = 0; i < longueur; ++i) {
    const uint8_t facteur = bloc[i] ^ reste.front();
    reste.erase(reste.begin());
    reste.push_back(0);
    for (size_t j = 0; j < gen.size(); ++j) reste[j] ^= g.produit(gen[j], facteur);
  }
  return reste;
}

class Flux {
 public:
  void ajouter(uint32_t valeur, int bits) {
    // Highest bit first, with one vector element per bit: the value 5 on 4 bits gives 0, 1, 0, 1.
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((valeur >> i) & 1U));
  }
  size_t taille() const { return bits_.size(); }
  std::vector<uint8_t> octets() const {
    // Bits beyond the last full byte are dropped, so the caller must pad to a multiple of 8 first.
    std::vector<uint8_t> r(bits_.size() / 8, 0);
    for (size_t i = 0; i < r.size() * 8; ++i) r[i / 8] = static_cast<uint8_t>(r[i / 8] | (bits_[i] << (7 - i % 8)));
    return r;
  }

 private:
  std::vector<uint8_t> bits_;
};

std::vector<uint8_t> motsDeDonnees(std::string_view octets, const VersionQr& v) {
  const size_t capacite = static_cast<size_t>(v.donnees) * 8;
  Flux f;
  f.ajouter(0b0100, 4);
  // Eight bits are enough for the length because the largest version here takes 192 bytes.
  f.ajouter(static_cast<uint32_t>(octets.size()), 8);
  for (const char c : octets) f.ajouter(static_cast<unsigned char>(c), 8);
  // With the 4 mode bits and 8 length bits, the 4 closing zeros complete exactly two bytes. A text
  // of 17 bytes therefore fills the 19 words of version 1 with no filler.
  for (int i = 0; i < 4 && f.taille() < capacite; ++i) f.ajouter(0, 1);
  while (f.taille() % 8 != 0) f.ajouter(0, 1);
  std::vector<uint8_t> mots = f.octets();
  // Unused words alternate 236 and 17, starting with 236.
  for (bool premier = true; mots.size() < static_cast<size_t>(v.donnees); premier = !premier) mots.push_back(premier ? 236 : 17);
  return mots;
}

std::vector<uint8_t> sequenceFinale(const std::vector<uint8_t>& donnees, const VersionQr& v) {
  const size_t parBloc = donnees.size() / static_cast<size_t>(v.blocs);
  const std::vector<uint8_t> gen = generateur(v.correctionBloc);
  std::vector<std::vector<uint8_t>> corrections;
  for (int b = 0; b < v.blocs; ++b) corrections.push_back(correction(donnees.data() + static_cast<size_t>(b) * parBloc, parBloc, gen));
  std::vector<uint8_t> r;
  // Takes the first word of each block, then the second of each, so that damage in one area is
  // shared between blocks. In version 6 the order is word 0, 68, 1, 69 and so on. With one block
  // this is a plain copy.
  for (size_t i = 0; i < parBloc; ++i)
    for (int b = 0; b < v.blocs; ++b) r.push_back(donnees[static_cast<size_t>(b) * parBloc + i]);
  for (size_t i = 0; i < static_cast<size_t>(v.correctionBloc); ++i)
    for (int b = 0; b < v.blocs; ++b) r.push_back(corrections[static_cast<size_t>(b)][i]);
  return r;
}

// Two parallel arrays hold the colour of each module and whether it belongs to a fixed pattern.
// `fixer` writes both, while `poser` and `inverser` touch the colour only. Coordinates are not
// checked, so callers must stay inside the grid. `modules` moves the colours out, after which the
// grid must not be used.
class Grille {
 public:
  explicit Grille(int taille)
      : taille_(taille), sombres_(static_cast<size_t>(taille * taille), 0), reserves_(static_cast<size_t>(taille * taille), 0) {}

  void fixer(int r, int c, bool sombre) {
    const size_t i = index(r, c);
    sombres_[i] = sombre ? 1 : 0;
    reserves_[i] = 1;
  }
  bool reserve(int r, int c) const { return reserves_[index(r, c)] != 0; }
  void poser(int r, int c, bool sombre) { sombres_[index(r, c)] = sombre ? 1 : 0; }
  void inverser(int r, int c) { sombres_[index(r, c)] ^= 1; }
  int taille() const { return taille_; }
  std::vector<uint8_t> modules() && { return std::move(sombres_); }

 private:
  size_t index(int r, int c) const { return static_cast<size_t>(r * taille_ + c); }
  int taille_;
  std::vector<uint8_t> sombres_;
  std::vector<uint8_t> reserves_;
};

// Motif de repérage 7 × 7 centré en (r, c) et son séparateur clair (dans la grille seulement).
void reperage(Grille& g, int r, int c) {
  for (int dr = -4; dr <= 4; ++dr) {
    for (int dc = -4; dc <= 4; ++dc) {
      const int rr = r + dr;
      const int cc = c + dc;
      if (rr < 0 || cc < 0 || rr >= g.taille() || cc >= g.taille()) continue;
      // Distance to the centre in rings: 0 and 1 are the dark core, 2 is light, 3 is the dark
      // frame and 4 the light separator.
      const int d = std::max(std::abs(dr), std::abs(dc));
      g.fixer(rr, cc, d != 2 && d != 4);
    }
  }
}

void alignement(Grille& g, int r, int c) {
  // No bounds check is needed: centres in the table lie between 6 and size − 7, so a reach of 2
  // stays inside.
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc) g.fixer(r + dr, c + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
}

void motifsFonctionnels(Grille& g, const VersionQr& v, int version) {
  const int n = g.taille();
  // The alternating lines are drawn over the full width first, and the corner patterns then
  // overwrite their ends.
  for (int i = 0; i < n; ++i) {
    g.fixer(6, i, i % 2 == 0);
    g.fixer(i, 6, i % 2 == 0);
  }
  reperage(g, 3, 3);
  reperage(g, 3, n - 4);
  reperage(g, n - 4, 3);
  for (int a = 0; a < v.nombreCentres; ++a) {
    for (int b = 0; b < v.nombreCentres; ++b) {
      const int r = v.centres[static_cast<size_t>(a)];
      const int c = v.centres[static_cast<size_t>(b)];
      // These three positions fall on the corner patterns. Version 7 has 3 centres, so 9 pairs
      // minus 3 leave 6 patterns.
      if ((r == 6 && c == 6) || (r == 6 && c == n - 7) || (r == n - 7 && c == 6)) continue;
      alignement(g, r, c);
    }
  }
  // Zones du format (remplies plus tard) et module sombre.
  for (int i = 0; i < 9; ++i) {
    // Row 8 and column 8 cross the alternating lines at index 6, and those modules must keep their
    // colour.
    if (!g.reserve(8, i)) g.fixer(8, i, false);
    if (!g.reserve(i, 8)) g.fixer(i, 8, false);
  }
  for (int i = 0; i < 8; ++i) {
    g.fixer(8, n - 1 - i, false);
    g.fixer(n - 1 - i, 8, false);
  }
  // Must follow the loop above, which has just set this same module to light.
  g.fixer(n - 8, 8, true);
  if (version >= 7) {
    const uint32_t info = version == 7 ? kInfoVersion7 : kInfoVersion8;
    for (int i = 0; i < 18; ++i) {
      const bool bit = ((info >> i) & 1U) != 0;
      // Eighteen bits fill a block of 6 by 3 next to a corner pattern, and its mirror image across
      // the diagonal. In version 7, of size 45, bit 4 goes to row 1, column 35, and to row 35,
      // column 1.
      const int a = n - 11 + i % 3;
      const int b = i / 3;
      g.fixer(b, a, bit);
      g.fixer(a, b, bit);
    }
  }
}

void placerDonnees(Grille& g, const std::vector<uint8_t>& sequence) {
  const int n = g.taille();
  const size_t totalBits = sequence.size() * 8;
  size_t i = 0;
  for (int droite = n - 1; droite >= 1; droite -= 2) {
    // Column 6 is entirely taken by the alternating line, so the pairs shift left by one from
    // there.
    if (droite == 6) droite = 5;
    // Alternates up and down from pair to pair, starting upwards at the right edge. The shift past
    // column 6 keeps the alternation: the pair at 8 goes up and the pair at 5 goes down.
    const bool montant = ((droite + 1) & 2) == 0;
    for (int k = 0; k < n; ++k) {
      const int r = montant ? n - 1 - k : k;
      for (int j = 0; j < 2; ++j) {
        const int c = droite - j;
        if (g.reserve(r, c)) continue;
        bool bit = false;
        // Some versions have a few more free modules than bits. Those are set to light and still
        // go through the mask below.
        if (i < totalBits) bit = ((sequence[i / 8] >> (7 - i % 8)) & 1U) != 0;
        ++i;
        g.poser(r, c, bit);
        // Mask 0 inverts modules whose row and column add up to an even number. Reserved modules
        // were skipped above, so fixed patterns stay unmasked. Changing this rule means changing
        // the format constant too.
        if ((r + c) % 2 == 0) g.inverser(r, c);
      }
    }
  }
}

void format(Grille& g) {
  const int n = g.taille();
  auto bit = [](int i) { return ((kFormatLMasque0 >> i) & 1U) != 0; };
  // The 15 bits are written twice. The first copy bends round the top left corner and skips row 6
  // and column 6. The second puts bits 0 to 7 at the right end of row 8 and bits 8 to 14 at the
  // bottom of column 8, just below the fixed dark module.
  for (int i = 0; i <= 5; ++i) g.fixer(i, 8, bit(i));
  g.fixer(7, 8, bit(6));
  g.fixer(8, 8, bit(7));
  g.fixer(8, 7, bit(8));
  for (int i = 9; i < 15; ++i) g.fixer(8, 14 - i, bit(i));
  for (int i = 0; i < 8; ++i) g.fixer(8, n - 1 - i, bit(i));
  for (int i = 8; i < 15; ++i) g.fixer(n - 15 + i, 8, bit(i));
}

// Caractères laissés tels quels par un encodage de composant d'adresse.
bool nonReserve(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
         c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

}  // namespace

SymboleQr encoderQr(std::string_view texte) {
  // The last version is the default, so a longer text ends up there and is cut to 192 bytes below.
  size_t numero = kVersions.size() - 1;
  for (size_t i = 0; i < kVersions.size(); ++i) {
    // The two extra words hold the mode, the length and the closing bits. A text of 52 bytes needs
    // 54 words: version 2 has 34, so version 3 with 55 is chosen.
    if (static_cast<size_t>(kVersions[i].donnees) >= texte.size() + 2) {
      numero = i;
      break;
    }
  }
  const VersionQr& v = kVersions[numero];
  const std::string_view octets = texte.substr(0, static_cast<size_t>(v.donnees) - 2);
  const int version = static_cast<int>(numero) + 1;

  Grille g(v.taille);
  motifsFonctionnels(g, v, version);
  placerDonnees(g, sequenceFinale(motsDeDonnees(octets, v), v));
  format(g);
  return SymboleQr{version, v.taille, std::move(g).modules()};
}

std::string svgQr(const SymboleQr& s, int taillePx) {
  // Four light modules are added on each side, hence 8 here and the offset of 4 in the path. The
  // view box is counted in modules and `taillePx` only scales the result.
  const std::string cote = std::to_string(s.taille + 8);
  const std::string px = std::to_string(taillePx);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + cote + " " + cote + "\" width=\"" + px + "\" height=\"" + px +
                    "\" shape-rendering=\"crispEdges\"><rect width=\"" + cote + "\" height=\"" + cote + "\" fill=\"#FFFFFF\"/><path fill=\"#111318\" d=\"";
  for (int r = 0; r < s.taille; ++r) {
    for (int c = 0; c < s.taille; ++c) {
      // Light modules are not drawn, since the white background already shows them.
      if (!s.sombre(r, c)) continue;
      svg += 'M';
      svg += std::to_string(c + 4);
      svg += ',';
      svg += std::to_string(r + 4);
      svg += "h1v1h-1z";
    }
  }
  svg += "\"/></svg>";
  return svg;
}

std::string qrCodeSvg(std::string_view texte, int taillePx) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string svg = svgQr(encoderQr(texte), taillePx);
  std::string url = "data:image/svg+xml;charset=utf-8,";
  url.reserve(url.size() + svg.size() * 2);
  for (const char ch : svg) {
    // The unsigned form matters for bytes above 127, which could otherwise be negative and give a
    // wrong index after the shift.
    const auto c = static_cast<unsigned char>(ch);
    if (nonReserve(c)) {
      url += ch;
    } else {
      // Escaping covers the # of the colours, which would otherwise start a fragment and cut the
      // address short.
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace korvan
