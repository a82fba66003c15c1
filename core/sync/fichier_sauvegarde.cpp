/*
 * Converts a backup between clear text, an encrypted record and the JSON text of its file.
 * chiffrerSauvegarde derives a key from the phrase and a new salt, and ecrireFichierSauvegarde
 * lays out the resulting record. In the other direction, lireFichierSauvegarde parses the text and
 * dechiffrerSauvegarde derives the key again from the salt and iteration count kept in the record.
 * That is why both travel in the file beside the encrypted data.
 */
#include "core/sync/fichier_sauvegarde.h"

#include <openssl/crypto.h>

#include <cstring>
#include <optional>

#include "core/accounts/empreinte.h"
#include "core/commun/aleatoire.h"
#include "core/commun/utf8.h"
#include "core/sync/aes_gcm.h"
#include "core/sync/detail/lecteur_sauvegarde.h"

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
  // Moving leaves the source vector empty, so only the last holder has bytes to wipe. Copying is
  // unavailable, which keeps the key from being duplicated through this class.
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

// Chaque octet s'écrit "\n    N," (la virgule est retirée après le dernier) : la mise en page de
// JSON.stringify(v, null, 2). Les 256 lignes sont préparées une fois ; la copie se fait par 16
// octets fixes (une ligne en fait 9 au plus), le tampon gardant 16 octets de marge.
struct LignesOctets {
  char texte[256][16]{};
  std::uint8_t longueur[256]{};
  LignesOctets() {
    for (unsigned v = 0; v < 256; ++v) {
      const std::string l = "\n    " + std::to_string(v) + ",";
      std::copy(l.begin(), l.end(), texte[v]);
      // For 7 the line is a newline, four spaces, "7" and a comma, so 7 characters; for 255 it is
      // 9.
      longueur[v] = static_cast<std::uint8_t>(l.size());
    }
  }
};
const LignesOctets& lignesOctets() {
  static const LignesOctets l;
  return l;
}

std::size_t tailleTableau(std::string_view nom, std::span<const std::uint8_t> octets) {
  const auto& l = lignesOctets();
  // The 16 covers the punctuation around the name and the brackets, 13 characters at most.
  std::size_t n = nom.size() + 16;
  for (const std::uint8_t v : octets) n += l.longueur[v];
  return n;
}

void ecrireTableau(std::string& sortie, std::string_view nom, std::span<const std::uint8_t> octets, bool dernier) {
  sortie += "  \"";
  sortie += nom;
  sortie += "\": [";
  // An empty array skips this block and is written as [], with no line break inside.
  if (!octets.empty()) {
    const auto& l = lignesOctets();
    std::size_t pos = sortie.size();
    std::size_t n = 0;
    for (const std::uint8_t v : octets) n += l.longueur[v];
    // Each copy writes 16 bytes whatever the line's length, so the last one overruns its line; the
    // extra 16 keep it inside the string.
    sortie.resize(pos + n + 16);
    char* p = sortie.data() + pos;
    for (const std::uint8_t v : octets) {
      std::memcpy(p, l.texte[v], 16);
      p += l.longueur[v];
    }
    // Drops the margin and the final comma together. For the bytes 7 and 255, n is 7 + 9 = 16 and
    // 15 characters are kept.
    sortie.resize(pos + n - 1);  // sans la dernière virgule
    sortie += "\n  ";
  }
  sortie += dernier ? "]\n" : "],\n";
}

}  // namespace

bool estPhraseSauvegardeValide(std::string_view phrase) noexcept {
  // The length is measured in UTF-16 units rather than bytes, so "é" counts for one although it
  // takes two bytes in UTF-8.
  return longueurUtf16(phrase) >= kLongueurPhraseMin;
}

Resultat<FichierSauvegarde> chiffrerSauvegarde(std::string_view clair, std::string_view phrase, unsigned iterations) {
  if (!estPhraseSauvegardeValide(phrase))
    return erreur(CodeErreur::Invalide, std::string(message::kPhraseSauvegardeCourte));
  // dechiffrerSauvegarde applies the same bounds, so a count accepted here is not refused when the
  // file is read back.
  if (iterations == 0 || iterations > kIterationsSauvegardeMax)
    return erreur(CodeErreur::Invalide, "Nombre d'itérations de dérivation invalide.");
  FichierSauvegarde f;
  f.iterations = iterations;
  // New salt and IV on each call: the same phrase then yields another key, and GCM must never
  // reuse an IV under one key.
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
  // The count comes from the file and sets the cost of the derivation, so it is bounded before any
  // work starts.
  if (fichier.iterations == 0 || fichier.iterations > kIterationsSauvegardeMax) return invalide();
  auto cle = CleDerivee::deriver(phrase, fichier.sel, fichier.iterations);
  if (!cle) return invalide();
  auto clair = dechiffrerAes256Gcm(cle->octets(), fichier.iv, fichier.donnees);
  // GCM authenticates the data, so a wrong phrase and altered data both fail here and give the
  // same message.
  if (!clair) return invalide();
  std::string texte(clair->begin(), clair->end());
  // The text has already been copied out; the intermediate buffer is wiped before its memory is
  // released.
  OPENSSL_cleanse(clair->data(), clair->size());
  return texte;
}

std::string ecrireFichierSauvegarde(const FichierSauvegarde& f) {
  const std::string entete = "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n"
                             "  \"iterations\": " + std::to_string(f.iterations) + ",\n";
  std::string sortie;
  sortie.reserve(entete.size() + tailleTableau("sel", f.sel) + tailleTableau("iv", f.iv) +
                 tailleTableau("donnees", f.donnees) + 32);  // marge de la copie par 16 octets
  sortie += entete;
  ecrireTableau(sortie, "sel", f.sel, false);
  ecrireTableau(sortie, "iv", f.iv, false);
  ecrireTableau(sortie, "donnees", f.donnees, true);
  sortie += '}';
  return sortie;
}

Resultat<FichierSauvegarde> lireFichierSauvegarde(std::string_view texte) {
  // Checked before parsing, so an oversized text is refused at no cost.
  if (texte.size() > kTailleFichierSauvegardeMax) return invalide();
  try {
    auto f = detail::lireSauvegardeEnFlux(texte);
    if (!f) return invalide();
    return std::move(*f);
  } catch (const std::bad_alloc&) {
    // Reported apart from an invalid file: running out of memory says nothing about whether the
    // backup is good.
    return erreur(CodeErreur::Interne, "Mémoire insuffisante pour lire ce fichier de sauvegarde.");
  }
}

}  // namespace korvan
