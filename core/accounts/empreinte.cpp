/*
 * Turns a PIN or password into a salted hexadecimal digest and checks PINs against a stored one.
 * deriverEmpreinte decodes the salt, runs pbkdf2Sha256 and encodes the result; verifierPin repeats
 * that with the account's salt and compares the texts. The two format rules are separate and
 * derive nothing.
 */
#include "core/accounts/empreinte.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>

#include "core/accounts/compte.h"
#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/commun/secret.h"
#include "core/commun/utf8.h"

namespace korvan {

std::string selAleatoire() { return encoderHex(octetsAleatoires(kOctetsSel)); }

Resultat<std::vector<std::uint8_t>> pbkdf2Sha256(std::string_view secret, std::span<const std::uint8_t> sel,
                                                 unsigned iterations, std::size_t longueur) {
  // OpenSSL takes these sizes as int, so the bounds keep the casts below from changing a value.
  if (iterations == 0 || iterations > INT_MAX || secret.size() > INT_MAX || sel.size() > INT_MAX ||
      longueur == 0 || longueur > INT_MAX)
    return erreur(CodeErreur::Invalide, "Paramètres de dérivation invalides.");
  std::vector<std::uint8_t> sortie(longueur);
  // OpenSSL refuse un pointeur nul même pour une longueur nulle : un secret vide garde un tampon.
  static const char kVide = '\0';
  const char* mot = secret.empty() ? &kVide : secret.data();
  static const std::uint8_t kSelVide = 0;
  const std::uint8_t* s = sel.empty() ? &kSelVide : sel.data();
  if (PKCS5_PBKDF2_HMAC(mot, static_cast<int>(secret.size()), s, static_cast<int>(sel.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(longueur),
                        sortie.data()) != 1)
    return erreur(CodeErreur::Interne, "Échec de la dérivation de l'empreinte.");
  return sortie;
}

Resultat<std::string> deriverEmpreinte(std::string_view secret, std::string_view selHex, unsigned iterations) {
  const auto sel = decoderHex(selHex);
  if (!sel) return erreur(CodeErreur::Invalide, "Sel de compte illisible.");
  auto octets = pbkdf2Sha256(secret, *sel, iterations, kOctetsEmpreinte);
  if (!octets) return octets.err();
  const std::string hex = encoderHex(octets.valeur());
  // OPENSSL_cleanse is used because an ordinary fill just before the buffer is freed could be
  // optimised away.
  OPENSSL_cleanse(octets->data(), octets->size());
  return hex;
}

bool verifierPin(const Compte& compte, std::string_view pin) {
  // Answers before the costly derivation.
  if (compte.pin_hash_hex.empty()) return false;
  const auto empreinte = deriverEmpreinte(pin, compte.sel_hex);
  return empreinte.ok() && egalTempsConstant(empreinte.valeur(), compte.pin_hash_hex);
}

bool estPinValide(std::string_view pin) {
  // Counts bytes, so six non-ASCII digits already fail here.
  if (pin.size() != 6) return false;
  for (const char c : pin)
    if (c < '0' || c > '9') return false;
  return true;
}

// "ééééé" is ten bytes but five units, so it is refused.
bool estMotDePasseValide(std::string_view motDePasse) { return longueurUtf16(motDePasse) >= 6; }

}  // namespace korvan
