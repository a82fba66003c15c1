#include "core/sync/detail/lecteur_sauvegarde.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/commun/hex.h"
#include "core/commun/utf8.h"

namespace korvan::detail {
namespace {

constexpr std::size_t kProfondeurMax = 64;

// Valeur entière exacte d'un nombre JSON, quelle que soit sa forme (7, 7.0, 7e0 : JSON ne les
// distingue pas) ; rien pour un nombre négatif non nul, fractionnaire ou au-delà de `plafond`.
std::optional<std::uint64_t> entierBorne(std::string_view jeton, std::uint64_t plafond) {
  std::uint64_t entier = 0;
  const char* debut = jeton.data();
  const char* fin = debut + jeton.size();
  if (auto [p, ec] = std::from_chars(debut, fin, entier); ec == std::errc() && p == fin)
    return entier <= plafond ? std::optional(entier) : std::nullopt;
  double v = 0;
  // from_chars ne dépend pas de la locale (une virgule décimale n'y change rien).
  if (auto [p, ec] = std::from_chars(debut, fin, v); ec != std::errc() || p != fin) {
    // Débordement vers l'infini (1e400) : assurément au-delà du plafond.
    return std::nullopt;
  }
  if (v == 0.0) return 0;  // -0, 0.0, 0e5
  if (!(v > 0.0) || v > static_cast<double>(plafond) || std::floor(v) != v) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

class Analyseur {
 public:
  explicit Analyseur(std::string_view texte) : p_(texte.data()), fin_(texte.data() + texte.size()) {}

  std::optional<FichierSauvegarde> lire() {
    blancs();
    if (!objetRacine()) return std::nullopt;
    blancs();
    if (p_ != fin_) return std::nullopt;
    if (!selVu_ || !ivVu_ || !donneesVu_ || sel_.size() != kOctetsSelSauvegarde ||
        iv_.size() != kOctetsIvSauvegarde || donnees_.size() < 16)
      return std::nullopt;
    FichierSauvegarde f;
    f.iterations = iterations_;
    std::copy(sel_.begin(), sel_.end(), f.sel.begin());
    std::copy(iv_.begin(), iv_.end(), f.iv.begin());
    f.donnees = std::move(donnees_);
    return f;
  }

 private:
  void blancs() {
    while (p_ != fin_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool lit(char c) {
    if (p_ == fin_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool objetRacine() {
    if (!lit('{')) return false;
    blancs();
    if (lit('}')) return true;
    for (;;) {
      std::string cle;
      if (!chaine(&cle)) return false;
      blancs();
      if (!lit(':')) return false;
      blancs();
      if (!membre(cle)) return false;
      blancs();
      if (lit('}')) return true;
      if (!lit(',')) return false;
      blancs();
    }
  }

  // Un membre répété prend sa dernière valeur, comme JSON.parse.
  bool membre(const std::string& cle) {
    if (cle == "iterations") {
      std::string_view jeton;
      if (!nombre(&jeton)) return false;
      const auto v = entierBorne(jeton, kIterationsSauvegardeMax);
      if (!v) return false;
      iterations_ = *v == 0 ? kIterationsSauvegarde : static_cast<unsigned>(*v);
      return true;
    }
    if (cle == "sel") return selVu_ = octets(sel_, kOctetsSelSauvegarde);
    if (cle == "iv") return ivVu_ = octets(iv_, kOctetsIvSauvegarde);
    if (cle == "donnees") return donneesVu_ = octets(donnees_, kTailleFichierSauvegardeMax);
    return valeur(1);
  }

  // Tableau de nombres entiers 0..255 ; au-delà de `plafond` éléments, refus immédiat.
  bool octets(std::vector<std::uint8_t>& sortie, std::size_t plafond) {
    sortie.clear();
    if (!lit('[')) return false;
    blancs();
    if (lit(']')) return true;
    for (;;) {
      if (sortie.size() >= plafond) return false;
      // Chemin rapide : 1 à 3 chiffres sans zéro de tête, suivis d'un séparateur.
      const char* debut = p_;
      unsigned v = 0;
      std::size_t n = 0;
      while (p_ != fin_ && n < 4 && *p_ >= '0' && *p_ <= '9') {
        v = v * 10 + static_cast<unsigned>(*p_ - '0');
        ++p_;
        ++n;
      }
      const bool separe = p_ != fin_ && (*p_ == ',' || *p_ == ']' || *p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t');
      if (n >= 1 && n <= 3 && separe && !(n > 1 && *debut == '0')) {
        if (v > 255) return false;
        sortie.push_back(static_cast<std::uint8_t>(v));
      } else {
        p_ = debut;
        std::string_view jeton;
        if (!nombre(&jeton)) return false;
        const auto e = entierBorne(jeton, 255);
        if (!e) return false;
        sortie.push_back(static_cast<std::uint8_t>(*e));
      }
      blancs();
      if (lit(']')) return true;
      if (!lit(',')) return false;
      blancs();
    }
  }

  // Toute valeur JSON, vérifiée et oubliée.
  bool valeur(std::size_t profondeur) {
    if (p_ == fin_) return false;
    switch (*p_) {
      case '{': {
        if (profondeur >= kProfondeurMax) return false;
        ++p_;
        blancs();
        if (lit('}')) return true;
        for (;;) {
          if (!chaine(nullptr)) return false;
          blancs();
          if (!lit(':')) return false;
          blancs();
          if (!valeur(profondeur + 1)) return false;
          blancs();
          if (lit('}')) return true;
          if (!lit(',')) return false;
          blancs();
        }
      }
      case '[': {
        if (profondeur >= kProfondeurMax) return false;
        ++p_;
        blancs();
        if (lit(']')) return true;
        for (;;) {
          if (!valeur(profondeur + 1)) return false;
          blancs();
          if (lit(']')) return true;
          if (!lit(',')) return false;
          blancs();
        }
      }
      case '"': return chaine(nullptr);
      case 't': return mot("true");
      case 'f': return mot("false");
      case 'n': return mot("null");
      default: return nombre(nullptr);
    }
  }

  bool mot(std::string_view m) {
    if (static_cast<std::size_t>(fin_ - p_) < m.size() || std::string_view(p_, m.size()) != m) return false;
    p_ += m.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool nombre(std::string_view* jeton) {
    const char* debut = p_;
    auto chiffres = [&] {
      const char* d = p_;
      while (p_ != fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
      return p_ != d;
    };
    lit('-');
    if (lit('0')) {
    } else if (!chiffres()) {
      return false;
    }
    if (lit('.') && !chiffres()) return false;
    if (p_ != fin_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (!lit('+')) lit('-');
      if (!chiffres()) return false;
    }
    if (jeton) *jeton = std::string_view(debut, static_cast<std::size_t>(p_ - debut));
    return true;
  }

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

  // Chaîne stricte : pas de caractère de contrôle brut, échappements valides (demi-codets
  // appariés), UTF-8 valide. Décodée dans `sortie` quand elle est demandée (noms de membres :
  // "s\u0065l" est « sel » pour JSON.parse aussi).
  bool chaine(std::string* sortie) {
    if (!lit('"')) return false;
    const std::string_view texte(p_, static_cast<std::size_t>(fin_ - p_));
    for (;;) {
      if (p_ == fin_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++p_;
        if (p_ == fin_) return false;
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
            if (!quatreHexa(point)) return false;
            if (point >= 0xDC00 && point <= 0xDFFF) return false;
            if (point >= 0xD800 && point <= 0xDBFF) {
              char32_t bas = 0;
              if (!lit('\\') || !lit('u') || !quatreHexa(bas) || bas < 0xDC00 || bas > 0xDFFF) return false;
              point = 0x10000 + ((point - 0xD800) << 10) + (bas - 0xDC00);
            }
            break;
          }
          default: return false;
        }
        if (sortie) ajouterUtf8(*sortie, point);
        continue;
      }
      if (c < 0x80) {
        if (sortie) sortie->push_back(static_cast<char>(c));
        ++p_;
        continue;
      }
      const auto pos = static_cast<std::size_t>(p_ - texte.data());
      const PointCode pc = lireUtf8(texte, pos);
      if (!pc.valide) return false;
      if (sortie) sortie->append(p_, pc.longueur);
      p_ += pc.longueur;
    }
  }

  const char* p_;
  const char* fin_;
  unsigned iterations_ = kIterationsSauvegarde;
  bool selVu_ = false, ivVu_ = false, donneesVu_ = false;
  std::vector<std::uint8_t> sel_, iv_, donnees_;
};

}  // namespace

std::optional<FichierSauvegarde> lireSauvegardeEnFlux(std::string_view texte) { return Analyseur(texte).lire(); }

}  // namespace korvan::detail
