/*
 * Walks the text once, from left to right, and turns it into calls on the receiver. lire() loops
 * over an explicit stack of open containers, while valeur() either delivers a scalar or opens a
 * container for that loop to fill. The helpers share the cursor p_ and the buffer tampon_. A
 * syntax fault or a receiver answering false ends the reading at once, but only the fault goes
 * through faute() and so reaches parse_error.
 */
#include "core/commun/detail/lecteur_evenements_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/commun/hex.h"
#include "core/commun/utf8.h"

namespace korvan::detail {
namespace {

// Serves for one reading: the cursor is not rewound. The text, the receiver and the position are
// borrowed and must outlive the object.
class Lecteur {
 public:
  Lecteur(std::string_view texte, nlohmann::json_sax<Json>& r, std::size_t* position)
      : debut_(texte.data()), p_(texte.data()), fin_(texte.data() + texte.size()), r_(r), position_(position) {}

  // Une boucle, jamais de récursion : chaque tour lit un membre ou ferme un conteneur.
  bool lire() {
    blancs();
    if (!valeur()) return false;
    while (!pile_.empty()) {
      blancs();
      const bool objet = pile_.back();
      // The closing sign is tried before the comma, so [] closes at once. After a comma a value is
      // required: in [1,] the ] reaches nombre() and is refused.
      if (lit(objet ? '}' : ']')) {
        pile_.pop_back();
        // The closed container was itself a member of its parent, so the parent now expects a
        // comma or its own end, as in [[],1].
        premier_ = false;
        situer();
        if (!(objet ? r_.end_object() : r_.end_array())) return false;
        continue;
      }
      if (premier_) {
        premier_ = false;
      } else {
        if (!lit(',')) return faute();
        blancs();
      }
      if (objet && !cle()) return false;
      if (!valeur()) return false;
    }
    // Only blanks may follow the root value; 1 2 stops on the 2 and is a fault.
    blancs();
    return p_ == fin_ || faute();
  }

 private:
  // Builds the exception object without throwing it, and returns false so that callers can write
  // return faute(). The position is a byte offset from the start of the text.
  bool faute() {
    const nlohmann::detail::parse_error e =
        nlohmann::detail::parse_error::create(101, static_cast<std::size_t>(p_ - debut_), "syntaxe", nullptr);
    r_.parse_error(static_cast<std::size_t>(p_ - debut_), "", e);
    return false;
  }
  void situer() {
    if (position_ != nullptr) *position_ = static_cast<std::size_t>(p_ - debut_);
  }
  void blancs() {
    while (p_ != fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // Consumes c if it is next; otherwise the cursor stays put, which lets callers try one sign
  // after another.
  bool lit(char c) {
    if (p_ == fin_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool cle() {
    if (!chaine()) return false;
    // The receiver gets tampon_ by non-const reference and may empty it; chaine() clears it before
    // the next use.
    if (!r_.key(tampon_)) return false;
    blancs();
    if (!lit(':')) return faute();
    blancs();
    return true;
  }

  // Une valeur ; un conteneur est seulement ouvert (la boucle de lire() lit ses membres).
  bool valeur() {
    if (p_ == fin_) return faute();
    premier_ = false;
    switch (*p_) {
      case '{':
        ++p_;
        situer();
        // The largest size_t is the nlohmann convention for a number of members not known in
        // advance.
        if (!r_.start_object(std::numeric_limits<std::size_t>::max())) return false;
        pile_.push_back(true);
        premier_ = true;
        return true;
      case '[':
        ++p_;
        situer();
        if (!r_.start_array(std::numeric_limits<std::size_t>::max())) return false;
        pile_.push_back(false);
        premier_ = true;
        return true;
      case '"':
        if (!chaine()) return false;
        return r_.string(tampon_);
      case 't': return mot("true") && r_.boolean(true);
      case 'f': return mot("false") && r_.boolean(false);
      case 'n': return mot("null") && r_.null();
      // Any other first character lands here too, and nombre() refuses it when no digit is found.
      default: return nombre();
    }
  }

  // The length is compared first so that the view never runs past fin_. What follows the word is
  // left to lire(): truex fails there on the x.
  bool mot(std::string_view m) {
    if (static_cast<std::size_t>(fin_ - p_) < m.size() || std::string_view(p_, m.size()) != m) return faute();
    p_ += m.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool nombre() {
    const char* d = p_;
    auto chiffres = [&] {
      const char* a = p_;
      while (p_ != fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ != a;
    };
    const bool negatif = lit('-');
    // A leading 0 stands alone: in 012 the number ends after the 0, and lire() then refuses the 1.
    if (!lit('0') && !chiffres()) return faute();
    bool entier = true;
    if (lit('.')) {
      entier = false;
      if (!chiffres()) return faute();
    }
    if (p_ != fin_ && (*p_ == 'e' || *p_ == 'E')) {
      entier = false;
      ++p_;
      if (!lit('+')) lit('-');
      if (!chiffres()) return faute();
    }
    // An integer too large for 64 bits falls through to the floating-point reading:
    // 18446744073709551616, which is 2^64, is delivered as a float.
    if (entier) {
      if (!negatif) {
        std::uint64_t u = 0;
        if (auto [q, ec] = std::from_chars(d, p_, u); ec == std::errc() && q == p_) return r_.number_unsigned(u);
      } else {
        std::int64_t i = 0;
        if (auto [q, ec] = std::from_chars(d, p_, i); ec == std::errc() && q == p_) return r_.number_integer(i);
      }
    }
    double v = 0;
    const auto [q, ec] = std::from_chars(d, p_, v);
    // An out-of-range result is let through here because from_chars reports overflow and underflow
    // with the same code; the test below separates them.
    if (q != p_ || (ec != std::errc() && ec != std::errc::result_out_of_range) || !std::isfinite(v)) return faute();
    if (ec == std::errc::result_out_of_range) {
      // Sous-dépassement (1e-400) : zéro, comme la lecture ordinaire ; dépassement : refus.
      if (ordreDeGrandeur(d, p_) > 0) return faute();
      v = negatif ? -0.0 : 0.0;
    }
    // The receiver also gets the number as it was written, not only its converted value.
    tampon_.assign(d, p_);
    return r_.number_float(v, tampon_);
  }

  // Puissance de dix approchée d'un nombre écrit (chiffres avant la virgule plus exposant) :
  // seul son signe sert, pour distinguer dépassement et sous-dépassement.
  static long long ordreDeGrandeur(const char* d, const char* f) {
    if (d != f && *d == '-') ++d;
    long long ordre = 0;
    bool significatif = false;
    const char* c = d;
    for (; c != f && *c >= '0' && *c <= '9'; ++c) {
      if (*c != '0') significatif = true;
      if (significatif) ++ordre;
    }
    if (c != f && *c == '.') {
      for (++c; c != f && *c >= '0' && *c <= '9'; ++c) {
        // Once a digit other than 0 has been seen before the point, decimals no longer change the
        // order.
        if (significatif) continue;
        if (*c != '0') {
          significatif = true;
          break;
        }
        --ordre;
      }
      while (c != f && *c >= '0' && *c <= '9') ++c;
    }
    if (c != f && (*c == 'e' || *c == 'E')) {
      ++c;
      if (c != f && *c == '+') ++c;
      long long e = 0;
      const auto r = std::from_chars(c, f, e);
      // The exponent itself may not fit in a long long. from_chars then leaves e untouched, so its
      // sign is read from the text and a large bound takes its place; the clamp below keeps the
      // addition from overflowing.
      if (r.ec == std::errc::result_out_of_range) e = (*c == '-') ? -1000000 : 1000000;
      ordre += std::clamp(e, -1000000LL, 1000000LL);
    }
    return ordre;
  }

  // Moves the cursor only when all four digits are valid. For 00e9, v goes through 0, 0, 14, then
  // 14 × 16 + 9 = 233.
  bool quatreHexa(char32_t& v) {
    if (fin_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = valeurHex(p_[i]);
      if (h < 0) return false;
      v = v * 16 + static_cast<char32_t>(h);
    }
    p_ += 4;
    return true;
  }

  // Chaîne stricte décodée dans tampon_ : pas de contrôle brut, échappements valides (demi-codets
  // appariés), UTF-8 valide.
  bool chaine() {
    tampon_.clear();
    if (!lit('"')) return faute();
    // Covers the whole text because lireUtf8 is given an offset counted from debut_.
    const std::string_view tout(debut_, static_cast<std::size_t>(fin_ - debut_));
    for (;;) {
      if (p_ == fin_) return faute();
      // Unsigned, so that bytes from 0x80 up are not negative and mistaken for control characters
      // below.
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return faute();
      if (c == '\\') {
        ++p_;
        if (p_ == fin_) return faute();
        const char e = *p_++;
        char32_t point = 0;
        switch (e) {
          case '"': point = '"'; break;
          case '\\': point = '\\'; break;
          case '/': point = '/'; break;
          case 'b': point = '\b'; break;
          case 'f': point = '\f'; break;
          case 'n': point = '\n'; break;
          case 'r': point = '\r'; break;
          case 't': point = '\t'; break;
          case 'u': {
            if (!quatreHexa(point)) return faute();
            // A low surrogate is valid only behind a high one, where the next branch consumes it.
            if (point >= 0xDC00 && point <= 0xDFFF) return faute();
            if (point >= 0xD800 && point <= 0xDBFF) {
              char32_t bas = 0;
              if (!lit('\\') || !lit('u') || !quatreHexa(bas) || bas < 0xDC00 || bas > 0xDFFF) return faute();
              // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
              // 0x1F600.
              point = 0x10000 + ((point - 0xD800) << 10) + (bas - 0xDC00);
            }
            break;
          }
          default: return faute();
        }
        ajouterUtf8(tampon_, point);
        continue;
      }
      if (c < 0x80) {
        // Suite de caractères ASCII ordinaires copiée d'un bloc.
        const char* a = p_;
        while (p_ != fin_ && static_cast<unsigned char>(*p_) >= 0x20 && static_cast<unsigned char>(*p_) < 0x80 && *p_ != '"' &&
               *p_ != '\\')
          ++p_;
        tampon_.append(a, p_);
        continue;
      }
      const PointCode pc = lireUtf8(tout, static_cast<std::size_t>(p_ - debut_));
      if (!pc.valide) return faute();
      // The bytes are already valid UTF-8 and are copied as they stand, without re-encoding.
      tampon_.append(p_, pc.longueur);
      p_ += pc.longueur;
    }
  }

  const char* debut_;
  const char* p_;
  const char* fin_;
  nlohmann::json_sax<Json>& r_;
  std::size_t* position_;
  // One bit per open container, the innermost last. No depth limit is set here: a receiver sets
  // its own by returning false from start_object or start_array.
  std::vector<bool> pile_;  // vrai : objet
  bool premier_ = false;    // le conteneur du sommet n'a encore rien lu
  // Shared by keys, strings and the text of floats; each use overwrites the previous one.
  std::string tampon_;
};

}  // namespace

bool lireEvenementsJson(std::string_view texte, nlohmann::json_sax<Json>& recepteur, std::size_t* position) {
  return Lecteur(texte, recepteur, position).lire();
}

}  // namespace korvan::detail
