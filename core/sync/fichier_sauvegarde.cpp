#include "core/sync/fichier_sauvegarde.h"

#include <openssl/crypto.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/accounts/empreinte.h"
#include "core/commun/aleatoire.h"
#include "core/commun/utf8.h"
#include "core/sync/aes_gcm.h"

namespace korvan {
namespace {

Erreur invalide() { return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide)); }

// Clé dérivée, effacée dès qu'elle ne sert plus.
class CleDerivee {
 public:
  static Resultat<CleDerivee> deriver(std::string_view phrase, std::span<const std::uint8_t> sel,
                                      unsigned iterations) {
    auto octets = pbkdf2Sha256(phrase, sel, iterations, kOctetsCleAes);
    if (!octets) return octets.err();
    return CleDerivee(std::move(octets).valeur());
  }
  CleDerivee(CleDerivee&& autre) noexcept = default;
  CleDerivee& operator=(CleDerivee&&) = delete;
  ~CleDerivee() {
    if (!octets_.empty()) OPENSSL_cleanse(octets_.data(), octets_.size());
  }
  std::span<const std::uint8_t> octets() const { return octets_; }

 private:
  explicit CleDerivee(std::vector<std::uint8_t> octets) : octets_(std::move(octets)) {}
  std::vector<std::uint8_t> octets_;
};

// Valeur entière exacte d'un nombre JSON, quelle que soit sa forme (7, 7.0, 7e0 : JSON ne les
// distingue pas) ; rien pour un nombre fractionnaire ou hors de [0, plafond].
std::optional<std::uint64_t> entierBorne(double v, std::uint64_t plafond) {
  if (!(v >= 0.0) || v > static_cast<double>(plafond) || std::floor(v) != v) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

// Lecteur en flux du fichier : les tableaux d'octets vont droit dans leurs vecteurs, les
// autres membres sont parcourus sans être gardés. Le lecteur de nlohmann n'est pas récursif ;
// la profondeur est tout de même bornée.
class LecteurFichier final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return scalaire(); }
  bool boolean(bool) override { return scalaire(); }
  bool string(string_t&) override { return scalaire(); }
  bool binary(binary_t&) override { return false; }
  bool number_integer(number_integer_t v) override {
    if (v < 0) return nombre(std::nullopt);
    return nombre(static_cast<std::uint64_t>(v));
  }
  bool number_unsigned(number_unsigned_t v) override { return nombre(v); }
  bool number_float(number_float_t v, const string_t&) override {
    return nombre(entierBorne(v, kIterationsSauvegardeMax));
  }

  bool start_object(std::size_t) override {
    // Un objet n'est admis qu'à la racine ou dans un membre non examiné.
    if (profondeur_ == 1 && membreExamine()) return false;
    if (profondeur_ >= 1 && cible_ != nullptr) return false;
    return entrer();
  }
  bool start_array(std::size_t) override {
    if (profondeur_ == 0) return false;  // la racine doit être un objet
    if (cible_ != nullptr) return false;  // pas de tableau dans un tableau d'octets
    if (profondeur_ == 1) {
      if (cle_ == "iterations") return false;
      cible_ = tableauNomme();
      if (cible_ != nullptr) {
        cible_->clear();  // un membre répété prend sa dernière valeur
        plafondCible_ = cible_ == &donnees_ ? kTailleFichierSauvegardeMax
                        : cible_ == &sel_   ? kOctetsSelSauvegarde
                                            : kOctetsIvSauvegarde;
      }
    }
    return entrer();
  }
  bool end_object() override { return sortir(); }
  bool end_array() override {
    if (profondeur_ == 2 && cible_ != nullptr) {
      vus_ |= cible_ == &sel_ ? 1u : cible_ == &iv_ ? 2u : 4u;
      cible_ = nullptr;
    }
    return sortir();
  }
  bool key(string_t& cle) override {
    if (profondeur_ == 1) cle_ = std::move(cle);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // Le fichier lu, si la lecture entière a réussi et que tout y est.
  std::optional<FichierSauvegarde> resultat() {
    if (vus_ != 7u || sel_.size() != kOctetsSelSauvegarde || iv_.size() != kOctetsIvSauvegarde ||
        donnees_.size() < kOctetsEtiquetteGcm)
      return std::nullopt;
    FichierSauvegarde f;
    f.iterations = iterations_;
    std::copy(sel_.begin(), sel_.end(), f.sel.begin());
    std::copy(iv_.begin(), iv_.end(), f.iv.begin());
    f.donnees = std::move(donnees_);
    return f;
  }

 private:
  static constexpr std::size_t kProfondeurMax = 64;

  bool membreExamine() const {
    return cle_ == "iterations" || cle_ == "sel" || cle_ == "iv" || cle_ == "donnees";
  }
  std::vector<std::uint8_t>* tableauNomme() {
    if (cle_ == "sel") return &sel_;
    if (cle_ == "iv") return &iv_;
    if (cle_ == "donnees") return &donnees_;
    return nullptr;
  }
  bool entrer() {
    if (profondeur_ >= kProfondeurMax) return false;
    ++profondeur_;
    return true;
  }
  bool sortir() {
    --profondeur_;
    return true;
  }

  // Valeur qui n'est pas un nombre : refusée là où un nombre est attendu.
  bool scalaire() {
    if (profondeur_ == 0) return false;
    if (cible_ != nullptr) return false;
    if (profondeur_ == 1 && membreExamine()) return false;
    return true;
  }

  // Nombre (valeur entière exacte, ou rien s'il est négatif ou fractionnaire).
  bool nombre(std::optional<std::uint64_t> v) {
    if (profondeur_ == 0) return false;
    if (cible_ != nullptr) {
      if (!v || *v > 255u || cible_->size() >= plafondCible_) return false;
      cible_->push_back(static_cast<std::uint8_t>(*v));
      return true;
    }
    if (profondeur_ != 1) return true;
    if (cle_ == "iterations") {
      if (!v || *v > kIterationsSauvegardeMax) return false;
      iterations_ = *v == 0 ? kIterationsSauvegarde : static_cast<unsigned>(*v);
      return true;
    }
    return !membreExamine();
  }

  std::size_t profondeur_ = 0;
  std::string cle_;  // dernier nom de membre lu à la racine
  std::vector<std::uint8_t>* cible_ = nullptr;
  std::size_t plafondCible_ = 0;
  unsigned vus_ = 0;  // sel, iv, donnees lus en entier
  unsigned iterations_ = kIterationsSauvegarde;
  std::vector<std::uint8_t> sel_, iv_, donnees_;
};

// "    N,\n" sans la virgule finale du dernier élément : la mise en page de JSON.stringify.
void ecrireTableau(std::string& sortie, std::string_view nom, std::span<const std::uint8_t> octets, bool dernier) {
  sortie += "  \"";
  sortie += nom;
  sortie += "\": [";
  if (!octets.empty()) {
    char ligne[8] = {'\n', ' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < octets.size(); ++i) {
      const unsigned v = octets[i];
      std::size_t n = 5;
      if (v >= 100) ligne[n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) ligne[n++] = static_cast<char>('0' + (v / 10) % 10);
      ligne[n++] = static_cast<char>('0' + v % 10);
      sortie.append(ligne, n);
      if (i + 1 < octets.size()) sortie += ',';
    }
    sortie += "\n  ";
  }
  sortie += dernier ? "]\n" : "],\n";
}

std::size_t tailleTableau(std::string_view nom, std::span<const std::uint8_t> octets) {
  std::size_t n = nom.size() + 16;
  for (const std::uint8_t v : octets) n += 7 + (v >= 10) + (v >= 100);
  return n;
}

}  // namespace

bool estPhraseSauvegardeValide(std::string_view phrase) noexcept {
  return longueurUtf16(phrase) >= kLongueurPhraseMin;
}

Resultat<FichierSauvegarde> chiffrerSauvegarde(std::string_view clair, std::string_view phrase, unsigned iterations) {
  if (!estPhraseSauvegardeValide(phrase))
    return erreur(CodeErreur::Invalide, std::string(message::kPhraseSauvegardeCourte));
  if (iterations == 0 || iterations > kIterationsSauvegardeMax)
    return erreur(CodeErreur::Invalide, "Nombre d'itérations de dérivation invalide.");
  FichierSauvegarde f;
  f.iterations = iterations;
  remplirAleatoire(f.sel.data(), f.sel.size());
  remplirAleatoire(f.iv.data(), f.iv.size());
  auto cle = CleDerivee::deriver(phrase, f.sel, iterations);
  if (!cle) return cle.err();
  auto chiffre = chiffrerAes256Gcm(cle->octets(), f.iv,
                                   std::span(reinterpret_cast<const std::uint8_t*>(clair.data()), clair.size()));
  if (!chiffre) return chiffre.err();
  f.donnees = std::move(chiffre).valeur();
  return f;
}

Resultat<std::string> dechiffrerSauvegarde(const FichierSauvegarde& fichier, std::string_view phrase) {
  if (fichier.iterations == 0 || fichier.iterations > kIterationsSauvegardeMax) return invalide();
  auto cle = CleDerivee::deriver(phrase, fichier.sel, fichier.iterations);
  if (!cle) return invalide();
  auto clair = dechiffrerAes256Gcm(cle->octets(), fichier.iv, fichier.donnees);
  if (!clair) return invalide();
  std::string texte(clair->begin(), clair->end());
  OPENSSL_cleanse(clair->data(), clair->size());
  return texte;
}

std::string ecrireFichierSauvegarde(const FichierSauvegarde& f) {
  const std::string entete = "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n"
                             "  \"iterations\": " + std::to_string(f.iterations) + ",\n";
  std::string sortie;
  sortie.reserve(entete.size() + tailleTableau("sel", f.sel) + tailleTableau("iv", f.iv) +
                 tailleTableau("donnees", f.donnees) + 1);
  sortie += entete;
  ecrireTableau(sortie, "sel", f.sel, false);
  ecrireTableau(sortie, "iv", f.iv, false);
  ecrireTableau(sortie, "donnees", f.donnees, true);
  sortie += '}';
  return sortie;
}

Resultat<FichierSauvegarde> lireFichierSauvegarde(std::string_view texte) {
  if (texte.size() > kTailleFichierSauvegardeMax) return invalide();
  LecteurFichier lecteur;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(texte.begin(), texte.end(), &lecteur, nlohmann::json::input_format_t::json,
                                   /*strict=*/true);
  } catch (const std::bad_alloc&) {
    return erreur(CodeErreur::Interne, "Mémoire insuffisante pour lire ce fichier de sauvegarde.");
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return invalide();
  auto f = lecteur.resultat();
  if (!f) return invalide();
  return std::move(*f);
}

}  // namespace korvan
