/*
 * Streams a database file through Brotli then AES-256-GCM into a copy, and back. A copy is a
 * 48-byte header in clear, the ciphertext, then a 16-byte tag; the header carries what is needed
 * to derive the key again and is authenticated along with the data. To restore, a caller reads the
 * header with lireEnteteCopie, derives the key from it with deriverCleCopie, then calls lireCopie,
 * which reads the header again for itself. Both directions work in 1 MiB blocks, and the reader
 * learns whether the data is authentic only at the very end, so its output counts for nothing
 * until it returns success.
 */
#include "core/sync/format_copie.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "core/accounts/empreinte.h"
#include "core/commun/erreur_systeme.h"
#include "core/commun/fichier_atomique.h"
#include "core/sync/fichier_sauvegarde.h"

namespace korvan {
namespace {

// Also keeps each length handed to OpenSSL well within the int that its functions take.
constexpr std::size_t kBloc = 1u << 20;
constexpr std::size_t kEtiquette = 16;

// A wrong key and a damaged file get the same answer, because a GCM tag that does not match cannot
// tell one from the other.
Erreur illisible() { return erreur(CodeErreur::Invalide, std::string(message::kCopieIllisible)); }
Erreur interne(std::string m) { return erreur(CodeErreur::Interne, std::move(m)); }

struct LibereCtx {
  void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, LibereCtx>;

struct LibereEnc {
  void operator()(BrotliEncoderState* s) const noexcept { BrotliEncoderDestroyInstance(s); }
};
struct LibereDec {
  void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};

// Most significant byte first, whatever the machine: 1000 is 0x000003e8 and gives 00 00 03 e8.
void ecrireU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
// Each byte is widened to 32 unsigned bits before the shift; left as a promoted int, a first byte
// of 0x80 or more would be shifted into the sign bit.
std::uint32_t lireU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Prepares a context for either direction, with the header already fed in as authenticated data,
// so callers only have to pass the payload. Returns null on any failure, and the unique_ptr frees
// a context that is half set up.
Ctx contexteGcm(bool chiffrer, std::span<const std::uint8_t> cle, const EnteteCopie& e) {
  // OpenSSL receives only a pointer and reads 32 bytes from it, so a shorter key would be read
  // past its end.
  if (cle.size() != 32) return nullptr;
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  const auto init = chiffrer ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The order matters: the cipher first, then the IV length, and only then the key and IV, which
  // are read according to that length.
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(e.iv.size()), nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, cle.data(), e.iv.data()) != 1)
    return nullptr;
  // These bytes are rebuilt from the parsed fields, not copied from the file. Any header byte that
  // EnteteCopie does not keep must therefore be checked by lireEnteteCopie.
  const auto entete = e.octets();
  int n = 0;
  const auto maj = chiffrer ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  // A null output buffer tells OpenSSL that these bytes are authenticated but not encrypted. This
  // must come before the first payload byte.
  if (maj(ctx.get(), nullptr, &n, entete.data(), static_cast<int>(entete.size())) != 1) return nullptr;
  return ctx;
}

}  // namespace

std::array<std::uint8_t, kOctetsEnteteCopie> EnteteCopie::octets() const {
  // Zero-filled, which gives the reserved bytes 11 and 44 to 47 their required value without
  // writing them.
  std::array<std::uint8_t, kOctetsEnteteCopie> o{};
  std::copy(kMagieCopie.begin(), kMagieCopie.end(), o.begin());
  o[8] = version;
  o[9] = 1;
  o[10] = 1;
  ecrireU32(o.data() + 12, iterations);
  std::copy(sel.begin(), sel.end(), o.begin() + 16);
  std::copy(iv.begin(), iv.end(), o.begin() + 32);
  return o;
}

Resultat<EnteteCopie> lireEnteteCopie(const std::filesystem::path& copie) {
  std::ifstream f(copie, std::ios::binary);
  if (!f) return interne("Copie introuvable ou illisible.");
  std::array<std::uint8_t, kOctetsEnteteCopie> o{};
  f.read(reinterpret_cast<char*>(o.data()), static_cast<std::streamsize>(o.size()));
  if (f.gcount() != static_cast<std::streamsize>(o.size())) return illisible();
  if (!std::equal(kMagieCopie.begin(), kMagieCopie.end(), o.begin())) return illisible();
  // Tested after the magic, so that a foreign file is called unreadable and not a copy of an
  // unknown version.
  if (o[8] != 1 || o[9] != 1 || o[10] != 1)
    return erreur(CodeErreur::Invalide, std::string(message::kCopieVersionInconnue));
  EnteteCopie e;
  e.version = o[8];
  e.iterations = lireU32(o.data() + 12);
  // Checked before the count can reach deriverCleCopie, where a huge value would keep the
  // derivation running for a very long time.
  if (e.iterations == 0 || e.iterations > kIterationsSauvegardeMax) return illisible();
  std::copy(o.begin() + 16, o.begin() + 32, e.sel.begin());
  std::copy(o.begin() + 32, o.begin() + 44, e.iv.begin());
  // Les octets réservés font partie des données authentifiées : un fichier qui n'y porte pas 0
  // échouerait à l'étiquette ; on le dit tout de suite.
  if (o[11] != 0 || o[44] != 0 || o[45] != 0 || o[46] != 0 || o[47] != 0) return illisible();
  return e;
}

Resultat<std::array<std::uint8_t, 32>> deriverCleCopie(std::string_view phrase, const EnteteCopie& entete) {
  auto octets = pbkdf2Sha256(phrase, entete.sel, entete.iterations, 32);
  if (!octets) return octets.err();
  std::array<std::uint8_t, 32> cle{};
  std::copy(octets->begin(), octets->end(), cle.begin());
  // Wipes the vector's copy of the key before its memory is released; unlike a plain memset, this
  // call is not optimised away. The array returned to the caller still holds the key.
  OPENSSL_cleanse(octets->data(), octets->size());
  return cle;
}

Resultat<void> ecrireCopie(const std::filesystem::path& base, const std::filesystem::path& cible,
                           std::span<const std::uint8_t> cle, const EnteteCopie& entete, const Progression& progression) {
  std::error_code ec;
  // The size serves only for the compression hint and the progress; the end of the data is found
  // by reading.
  const auto total = std::filesystem::file_size(base, ec);
  if (ec) return interne("Lecture de la base impossible : " + descriptionErreurSysteme(ec.value()) + ".");
  std::ifstream entree(base, std::ios::binary);
  if (!entree) return interne("Lecture de la base impossible.");
  Ctx ctx = contexteGcm(true, cle, entete);
  if (!ctx) return interne("Chiffrement impossible.");
  std::unique_ptr<BrotliEncoderState, LibereEnc> enc(BrotliEncoderCreateInstance(nullptr, nullptr, nullptr));
  if (!enc) return interne("Compression impossible.");
  // Qualité moyenne : une base de pages SQLite se compresse bien sans y passer des minutes.
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_QUALITY, 5);
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_LGWIN, 22);
  // The parameter is 32 bits wide, so the size is capped at 1 GiB before the cast; a larger
  // database would otherwise be truncated to an arbitrary value.
  BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_SIZE_HINT, static_cast<std::uint32_t>(std::min<std::uintmax_t>(total, 1u << 30)));

  auto sortie = FichierAtomique::creer(cible);
  if (!sortie) return sortie.err();
  const auto octetsEntete = entete.octets();
  if (auto r = sortie->ecrire(octetsEntete); !r) return r;

  std::vector<std::uint8_t> clair(kBloc), compresse(kBloc), chiffre(kBloc + 32);
  std::uintmax_t lus = 0;
  bool finEntree = false;
  for (;;) {
    std::size_t disponible = 0;
    if (!finEntree) {
      entree.read(reinterpret_cast<char*>(clair.data()), static_cast<std::streamsize>(clair.size()));
      disponible = static_cast<std::size_t>(entree.gcount());
      if (entree.bad()) return interne("Lecture de la base impossible.");
      // A short read marks the end. A database of exactly 1 MiB fills the first block, and a
      // second read of 0 bytes then triggers the finish.
      finEntree = disponible < clair.size();
      lus += disponible;
    }
    const std::uint8_t* suivant = clair.data();
    const BrotliEncoderOperation op = finEntree ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
    // Runs at least once, so the finish is requested even when the last read brought nothing. It
    // repeats while input remains, output is pending or the end of the stream has not been
    // written.
    do {
      std::size_t libre = compresse.size();
      std::uint8_t* ecrit = compresse.data();
      if (!BrotliEncoderCompressStream(enc.get(), op, &disponible, &suivant, &libre, &ecrit, nullptr))
        return interne("Compression impossible.");
      const std::size_t produit = compresse.size() - libre;
      // The encoder may keep a whole block in its own buffers and give nothing back yet.
      if (produit > 0) {
        int n = 0;
        if (EVP_EncryptUpdate(ctx.get(), chiffre.data(), &n, compresse.data(), static_cast<int>(produit)) != 1)
          return interne("Chiffrement impossible.");
        if (auto r = sortie->ecrire(std::span(chiffre.data(), static_cast<std::size_t>(n))); !r) return r;
      }
    } while (disponible > 0 || BrotliEncoderHasMoreOutput(enc.get()) ||
             (finEntree && !BrotliEncoderIsFinished(enc.get())));
    if (progression && total > 0) progression(static_cast<double>(lus) / static_cast<double>(total));
    if (finEntree) break;
  }
  int n = 0;
  std::array<std::uint8_t, kEtiquette> etiquette{};
  // The tag exists only once the encryption is finalised, hence this order.
  if (EVP_EncryptFinal_ex(ctx.get(), chiffre.data(), &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kEtiquette), etiquette.data()) != 1)
    return interne("Chiffrement impossible.");
  if (n > 0)
    if (auto r = sortie->ecrire(std::span(chiffre.data(), static_cast<std::size_t>(n))); !r) return r;
  if (auto r = sortie->ecrire(etiquette); !r) return r;
  // Reached only when header, ciphertext and tag have all been written; every earlier return skips
  // this call.
  return sortie->valider();
}

Resultat<void> lireCopie(const std::filesystem::path& copie, std::span<const std::uint8_t> cle,
                         const std::filesystem::path& sortie, const Progression& progression) {
  auto entete = lireEnteteCopie(copie);
  if (!entete) return entete.err();
  std::error_code ec;
  const auto taille = std::filesystem::file_size(copie, ec);
  if (ec) return interne("Copie illisible : " + descriptionErreurSysteme(ec.value()) + ".");
  // Guards the subtraction below, which is unsigned and would wrap. The minimum is 48 + 16 = 64
  // bytes; at exactly 64 there is no ciphertext, the loop is skipped and the check on the stream's
  // end refuses the file.
  if (taille < kOctetsEnteteCopie + kEtiquette) return illisible();
  const std::uintmax_t chiffreTotal = taille - kOctetsEnteteCopie - kEtiquette;
  std::ifstream entree(copie, std::ios::binary);
  entree.seekg(static_cast<std::streamoff>(kOctetsEnteteCopie));
  Ctx ctx = contexteGcm(false, cle, entete.valeur());
  if (!ctx) return illisible();
  std::unique_ptr<BrotliDecoderState, LibereDec> dec(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!dec) return interne("Décompression impossible.");

  // La sortie est effacée à toute faute : rien n'en est utilisé avant l'étiquette vérifiée.
  struct Effaceur {
    const std::filesystem::path& p;
    bool garder = false;
    ~Effaceur() {
      if (!garder) std::remove(p.string().c_str());
    }
  } effaceur{sortie};
  // Declared after `effaceur`, so it is destroyed first: the file is closed before it is removed,
  // which Windows generally requires.
  std::ofstream out(sortie, std::ios::binary | std::ios::trunc);
  if (!out) return interne("Écriture du fichier temporaire impossible.");

  std::vector<std::uint8_t> chiffre(kBloc), clair(kBloc + 32), decompresse(kBloc);
  // Counts the ciphertext only, so the loop stops just before the tag and leaves the stream
  // positioned on it.
  std::uintmax_t restant = chiffreTotal, produitTotal = 0;
  BrotliDecoderResult etat = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (restant > 0) {
    const std::size_t bloc = static_cast<std::size_t>(std::min<std::uintmax_t>(restant, chiffre.size()));
    entree.read(reinterpret_cast<char*>(chiffre.data()), static_cast<std::streamsize>(bloc));
    if (static_cast<std::size_t>(entree.gcount()) != bloc) return illisible();
    restant -= bloc;
    int n = 0;
    if (EVP_DecryptUpdate(ctx.get(), clair.data(), &n, chiffre.data(), static_cast<int>(bloc)) != 1) return illisible();
    std::size_t disponible = static_cast<std::size_t>(n);
    const std::uint8_t* suivant = clair.data();
    // One block may expand into many buffers of output, so the loop also continues when the input
    // is used up but the decoder still holds data.
    while (disponible > 0 || etat == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      if (etat == BROTLI_DECODER_RESULT_SUCCESS) return illisible();  // octets après la fin du flux
      std::size_t libre = decompresse.size();
      std::uint8_t* ecrit = decompresse.data();
      etat = BrotliDecoderDecompressStream(dec.get(), &disponible, &suivant, &libre, &ecrit, nullptr);
      if (etat == BROTLI_DECODER_RESULT_ERROR) return illisible();
      const std::size_t produit = decompresse.size() - libre;
      produitTotal += produit;
      // Tested before the write, on the running total: these bytes are not authenticated yet, and
      // a small forged stream could otherwise fill the disk.
      if (produitTotal > kTailleBaseCopieMax) return illisible();
      out.write(reinterpret_cast<const char*>(decompresse.data()), static_cast<std::streamsize>(produit));
      if (!out) return interne("Écriture du fichier temporaire impossible (disque plein ?).");
      if (etat == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) break;
    }
    if (progression && chiffreTotal > 0)
      progression(static_cast<double>(chiffreTotal - restant) / static_cast<double>(chiffreTotal));
  }
  // The ciphertext ran out before the Brotli stream reached its end.
  if (etat != BROTLI_DECODER_RESULT_SUCCESS) return illisible();
  std::array<std::uint8_t, kEtiquette> etiquette{};
  entree.read(reinterpret_cast<char*>(etiquette.data()), static_cast<std::streamsize>(etiquette.size()));
  if (entree.gcount() != static_cast<std::streamsize>(etiquette.size())) return illisible();
  int n = 0;
  // The expected tag must be set before the final call, which fails if it does not match the one
  // computed over the header and the ciphertext.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kEtiquette), etiquette.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), clair.data(), &n) != 1)
    return illisible();
  out.flush();
  out.close();
  // Checked after the close, because buffered bytes may reach the disk only then. The output is
  // kept only past this point.
  if (!out) return interne("Écriture du fichier temporaire impossible (disque plein ?).");
  effaceur.garder = true;
  return {};
}

}  // namespace korvan
