#include "core/sync/detail/lecteur_sauvegarde.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/commun/detail/lecteur_evenements_json.h"

namespace korvan::detail {
namespace {

// La racine compte pour un niveau.
constexpr std::size_t kProfondeurMax = 64;

// Valeur entière exacte d'un nombre JSON d'après son texte, quelle que soit sa forme (7, 7.0,
// 7e0 : JSON ne les distingue pas) ; rien pour un nombre négatif non nul, fractionnaire, hors
// de portée d'un double (1e400, 1e-400) ou au-delà de `plafond`.
std::optional<std::uint64_t> entierBorne(std::string_view jeton, std::uint64_t plafond) {
  std::uint64_t entier = 0;
  const char* debut = jeton.data();
  const char* fin = debut + jeton.size();
  if (auto [p, ec] = std::from_chars(debut, fin, entier); ec == std::errc() && p == fin)
    return entier <= plafond ? std::optional(entier) : std::nullopt;
  double v = 0;
  // from_chars ne dépend pas de la locale (une virgule décimale n'y change rien).
  if (auto [p, ec] = std::from_chars(debut, fin, v); ec != std::errc() || p != fin) return std::nullopt;
  if (v == 0.0) return 0;  // -0, 0.0, 0e5
  if (!(v > 0.0) || v > static_cast<double>(plafond) || std::floor(v) != v) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

enum class Membre { Autre, Iterations, Sel, Iv, Donnees };

// Reçoit les événements du lecteur JSON strict et ne garde que ce que la sauvegarde examine.
// Un membre répété prend sa dernière valeur, comme JSON.parse. Chaque refus arrête la lecture.
class Recepteur final : public nlohmann::json_sax<Json> {
 public:
  std::optional<FichierSauvegarde> resultat() {
    if (!selVu_ || !ivVu_ || !donneesVu_ || sel_.size() != kOctetsSelSauvegarde || iv_.size() != kOctetsIvSauvegarde ||
        donnees_.size() < 16)
      return std::nullopt;
    FichierSauvegarde f;
    f.iterations = iterations_;
    std::copy(sel_.begin(), sel_.end(), f.sel.begin());
    std::copy(iv_.begin(), iv_.end(), f.iv.begin());
    f.donnees = std::move(donnees_);
    return f;
  }

  bool null() override { return scalaire([](std::uint64_t) { return std::optional<std::uint64_t>(); }); }
  bool boolean(bool) override { return null(); }
  bool string(string_t&) override { return null(); }
  bool binary(binary_t&) override { return false; }
  bool number_unsigned(number_unsigned_t u) override {
    return scalaire([u](std::uint64_t plafond) { return u <= plafond ? std::optional(u) : std::nullopt; });
  }
  // Entier négatif : seul -0 vaut un entier positif.
  bool number_integer(number_integer_t i) override {
    return scalaire([i](std::uint64_t) { return i == 0 ? std::optional<std::uint64_t>(0) : std::nullopt; });
  }
  bool number_float(number_float_t, const string_t& texte) override {
    return scalaire([&texte](std::uint64_t plafond) { return entierBorne(texte, plafond); });
  }

  bool start_object(std::size_t) override { return ouvrir(false); }
  bool start_array(std::size_t) override { return ouvrir(true); }
  bool end_object() override { return fermer(); }
  bool end_array() override { return fermer(); }

  bool key(string_t& cle) override {
    if (profondeur_ == 1) {
      membre_ = cle == "iterations" ? Membre::Iterations
                : cle == "sel"      ? Membre::Sel
                : cle == "iv"       ? Membre::Iv
                : cle == "donnees"  ? Membre::Donnees
                                    : Membre::Autre;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Le membre de la racine dont la valeur commence, oublié aussitôt lu.
  Membre prendreMembre() { return std::exchange(membre_, Membre::Autre); }

  template <class Entier>
  bool scalaire(Entier entier) {
    if (profondeur_ == 0) return false;  // racine qui n'est pas un objet
    if (octets_ != nullptr) {            // élément d'un tableau d'octets : un entier 0..255
      if (octets_->size() >= plafondOctets_) return false;
      const auto v = entier(255);
      if (!v) return false;
      octets_->push_back(static_cast<std::uint8_t>(*v));
      return true;
    }
    if (profondeur_ > 1) return true;
    switch (prendreMembre()) {
      case Membre::Autre: return true;
      case Membre::Iterations: {
        const auto v = entier(kIterationsSauvegardeMax);
        if (!v) return false;
        iterations_ = *v == 0 ? kIterationsSauvegarde : static_cast<unsigned>(*v);
        return true;
      }
      default: return false;  // sel, iv, donnees : un tableau est attendu
    }
  }

  bool ouvrir(bool tableau) {
    if (octets_ != nullptr) return false;
    if (profondeur_ == 0) {
      if (tableau) return false;
      profondeur_ = 1;
      return true;
    }
    if (profondeur_ == 1) {
      const Membre m = prendreMembre();
      if (m == Membre::Iterations) return false;
      if (m != Membre::Autre) {
        if (!tableau) return false;
        if (m == Membre::Sel) commencerOctets(sel_, selVu_, kOctetsSelSauvegarde);
        else if (m == Membre::Iv) commencerOctets(iv_, ivVu_, kOctetsIvSauvegarde);
        else commencerOctets(donnees_, donneesVu_, kTailleFichierSauvegardeMax);
      }
    }
    return ++profondeur_ <= kProfondeurMax;
  }

  // Au-delà de `plafond` éléments, refus immédiat.
  void commencerOctets(std::vector<std::uint8_t>& sortie, bool& vu, std::size_t plafond) {
    sortie.clear();
    vu = true;
    octets_ = &sortie;
    plafondOctets_ = plafond;
  }

  bool fermer() {
    --profondeur_;
    if (profondeur_ == 1) octets_ = nullptr;
    return true;
  }

  std::size_t profondeur_ = 0;
  Membre membre_ = Membre::Autre;
  std::vector<std::uint8_t>* octets_ = nullptr;  // tableau d'octets en cours de lecture
  std::size_t plafondOctets_ = 0;
  unsigned iterations_ = kIterationsSauvegarde;
  bool selVu_ = false, ivVu_ = false, donneesVu_ = false;
  std::vector<std::uint8_t> sel_, iv_, donnees_;
};

}  // namespace

std::optional<FichierSauvegarde> lireSauvegardeEnFlux(std::string_view texte) {
  Recepteur r;
  if (!lireEvenementsJson(texte, r)) return std::nullopt;
  return r.resultat();
}

}  // namespace korvan::detail
