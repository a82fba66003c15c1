/*
 * Encrypts and decrypts whole buffers in memory through OpenSSL's EVP interface, with the tag
 * placed after the ciphertext. Both directions check the sizes, choose the cipher, set the vector
 * length, give the key and vector, then process the data in slices before the final step. That
 * order matters, since EVP keeps the progress in its context. The context belongs to a single call
 * and is freed on every return path.
 */
#include "core/sync/aes_gcm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace korvan {
namespace {

struct LibererContexte {
  void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using Contexte = std::unique_ptr<EVP_CIPHER_CTX, LibererContexte>;

Erreur echecOpenSsl() { return erreur(CodeErreur::Interne, "Échec du chiffrement AES-256-GCM."); }

// EVP prend des longueurs int : le clair est traité par tranches.
constexpr std::size_t kTranche = std::size_t{1} << 30;

// EVP receives bare pointers without a length: a key or vector that is too short would be read
// past its end.
bool tailleCleIv(std::span<const std::uint8_t> cle, std::span<const std::uint8_t> iv) {
  return cle.size() == kOctetsCleAes && iv.size() == kOctetsIvGcm;
}

}  // namespace

// The caller must supply a new vector for every message under the same key. GCM loses its
// protection when a pair is reused, and nothing here can detect it.
Resultat<std::vector<std::uint8_t>> chiffrerAes256Gcm(std::span<const std::uint8_t> cle,
                                                      std::span<const std::uint8_t> iv,
                                                      std::span<const std::uint8_t> clair) {
  if (!tailleCleIv(cle, iv)) return erreur(CodeErreur::Invalide, "Clé ou vecteur AES-256-GCM de taille invalide.");
  Contexte ctx(EVP_CIPHER_CTX_new());
  // The first call names the cipher alone, because the vector length has to be set before the
  // vector itself is read by the second call.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kOctetsIvGcm), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, cle.data(), iv.data()) != 1)
    return echecOpenSsl();
  // Room for the tag is reserved at once: 3 bytes in give 19 bytes out.
  std::vector<std::uint8_t> sortie(clair.size() + kOctetsEtiquetteGcm);
  std::size_t ecrits = 0;
  // A buffer of 2.5 GiB goes through in slices of 1, 1 and 0.5 GiB. An empty one skips the loop
  // and yields the tag alone.
  for (std::size_t pos = 0; pos < clair.size(); pos += kTranche) {
    const std::size_t n = std::min(kTranche, clair.size() - pos);
    int lus = 0;
    if (EVP_EncryptUpdate(ctx.get(), sortie.data() + ecrits, &lus, clair.data() + pos, static_cast<int>(n)) != 1)
      return echecOpenSsl();
    ecrits += static_cast<std::size_t>(lus);
  }
  int fin = 0;
  // GCM adds no bytes here, but the tag exists only after this call.
  if (EVP_EncryptFinal_ex(ctx.get(), sortie.data() + ecrits, &fin) != 1) return echecOpenSsl();
  ecrits += static_cast<std::size_t>(fin);
  // The count is compared first because the tag is written at that position: any other value would
  // misplace it or run past the buffer.
  if (ecrits != clair.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kOctetsEtiquetteGcm),
                          sortie.data() + ecrits) != 1)
    return echecOpenSsl();
  return sortie;
}

Resultat<std::vector<std::uint8_t>> dechiffrerAes256Gcm(std::span<const std::uint8_t> cle,
                                                        std::span<const std::uint8_t> iv,
                                                        std::span<const std::uint8_t> chiffreEtEtiquette) {
  if (!tailleCleIv(cle, iv) || chiffreEtEtiquette.size() < kOctetsEtiquetteGcm)
    return erreur(CodeErreur::Invalide, "Données AES-256-GCM de taille invalide.");
  // The size check above keeps this unsigned subtraction from wrapping. Exactly 16 bytes is valid
  // and means an empty ciphertext.
  const std::size_t tailleChiffre = chiffreEtEtiquette.size() - kOctetsEtiquetteGcm;
  // OpenSSL ne modifie pas l'étiquette donnée ; la copie évite de retirer le const.
  std::uint8_t etiquette[kOctetsEtiquetteGcm];
  std::copy_n(chiffreEtEtiquette.data() + tailleChiffre, kOctetsEtiquetteGcm, etiquette);
  Contexte ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kOctetsIvGcm), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, cle.data(), iv.data()) != 1)
    return echecOpenSsl();
  std::vector<std::uint8_t> clair(tailleChiffre);
  std::size_t ecrits = 0;
  for (std::size_t pos = 0; pos < tailleChiffre; pos += kTranche) {
    const std::size_t n = std::min(kTranche, tailleChiffre - pos);
    int lus = 0;
    if (EVP_DecryptUpdate(ctx.get(), clair.data() + ecrits, &lus, chiffreEtEtiquette.data() + pos,
                          static_cast<int>(n)) != 1)
      return echecOpenSsl();
    ecrits += static_cast<std::size_t>(lus);
  }
  // The expected tag has to be in the context before the final call, which compares it with the
  // computed one.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kOctetsEtiquetteGcm), etiquette) != 1)
    return echecOpenSsl();
  int fin = 0;
  // L'étiquette n'est vérifiée qu'ici : le clair déjà produit est effacé en cas d'échec.
  if (EVP_DecryptFinal_ex(ctx.get(), clair.data() + ecrits, &fin) != 1) {
    // Unlike a plain memset, this erasure is not removed by the optimiser when the buffer is about
    // to be released.
    OPENSSL_cleanse(clair.data(), clair.size());
    return erreur(CodeErreur::Invalide, "Étiquette d'authentification AES-256-GCM invalide.");
  }
  return clair;
}

}  // namespace korvan
