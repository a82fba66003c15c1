/*
 * Writes a target file through a hidden neighbour that replaces it only at the end. The order is
 * creer(), any number of ecrire(), then valider() once. flux_ and temporaire_ carry the state: a
 * null flux_ refuses further writes, and a non-empty temporaire_ means there is a file to erase. A
 * failed write or validation goes through abandonner(), as does the destructor.
 */
#include "core/commun/fichier_atomique.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "core/commun/aleatoire.h"
#include "core/commun/erreur_systeme.h"
#include "core/commun/fautes_fichiers.h"
#include "core/commun/hex.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan {
namespace {

Erreur echec(int code) { return erreur(CodeErreur::Interne, descriptionErreurSysteme(code)); }
// Streams do not promise to set errno, hence the fallback to EIO. Callers reset errno first,
// because a successful call may leave an old value in place.
int codeOuEio() { return errno != 0 ? errno : EIO; }

// Le flux du temporaire, caché derrière le descripteur opaque de la classe.
struct Flux {
  std::ofstream f;
};

}  // namespace

Resultat<FichierAtomique> FichierAtomique::creer(const std::filesystem::path& cible, bool prive) {
  // The random suffix keeps two writers of the same target from sharing a temporary.
  const std::filesystem::path temporaire =
      cible.parent_path() / ("." + cible.filename().string() + "." + encoderHex(octetsAleatoires(8)) + ".tmp");
  if (const int faute = fauteInjectee(OperationFichier::Creation)) return echec(faute);
  // Créé vide (jamais un fichier existant), puis restreint avant qu'un octet n'y soit écrit.
  if (auto r = systeme::ecrireFichierNeuf(temporaire, {}); !r) return r.err();
  if (prive) {
    std::error_code ec;
    std::filesystem::permissions(temporaire, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
  }
  auto* flux = new Flux;
  errno = 0;
  flux->f.open(temporaire, std::ios::binary | std::ios::trunc);
  if (!flux->f) {
    // The code is saved before the cleanup, which may change errno.
    const int code = codeOuEio();
    delete flux;
    std::error_code ec;
    std::filesystem::remove(temporaire, ec);
    return echec(code);
  }
  return FichierAtomique(cible, temporaire, flux);
}

FichierAtomique::FichierAtomique(std::filesystem::path cible, std::filesystem::path temporaire, void* flux)
    : cible_(std::move(cible)), temporaire_(std::move(temporaire)), flux_(flux) {}

FichierAtomique::FichierAtomique(FichierAtomique&& autre) noexcept
    : cible_(std::move(autre.cible_)), temporaire_(std::move(autre.temporaire_)), flux_(autre.flux_) {
  autre.flux_ = nullptr;
  // A moved-from path has no guaranteed content. Left non-empty, it would let the old object's
  // destructor erase the file now owned by the new one.
  autre.temporaire_.clear();
}

FichierAtomique::~FichierAtomique() { abandonner(); }

void FichierAtomique::fermer() noexcept {
  delete static_cast<Flux*>(flux_);
  flux_ = nullptr;
}

void FichierAtomique::abandonner() noexcept {
  // The stream is closed first, since Windows generally refuses to delete an open file. A second
  // call finds nothing left to do.
  fermer();
  if (!temporaire_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temporaire_, ec);
  }
  temporaire_.clear();
}

Resultat<void> FichierAtomique::ecrire(std::span<const std::uint8_t> octets) {
  if (flux_ == nullptr) return echec(EBADF);
  if (const int faute = fauteInjectee(OperationFichier::Ecriture)) {
    abandonner();
    return echec(faute);
  }
  auto& f = static_cast<Flux*>(flux_)->f;
  errno = 0;
  f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
  if (!f) {
    const int code = codeOuEio();
    abandonner();
    return echec(code);
  }
  return {};
}

Resultat<void> FichierAtomique::ecrire(std::string_view texte) {
  return ecrire(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
}

Resultat<void> FichierAtomique::valider() {
  if (flux_ == nullptr) return echec(EBADF);
  auto& f = static_cast<Flux*>(flux_)->f;
  errno = 0;
  // Buffered bytes may reach the disk only here, so a full disk can show up at this point after
  // each ecrire() succeeded.
  f.flush();
  f.close();
  int faute = f ? 0 : codeOuEio();
  // From here flux_ is null: a second valider() or a late ecrire() gets EBADF.
  fermer();
  if (faute == 0) faute = fauteInjectee(OperationFichier::Synchronisation);
  if (faute == 0) faute = fauteInjectee(OperationFichier::Renommage);
  if (faute != 0) {
    abandonner();
    return echec(faute);
  }
  // Données sur le disque, renommage d'un coup, dossier synchronisé : la couture de plate-forme.
  if (auto r = systeme::remplacerFichier(temporaire_, cible_); !r) {
    abandonner();
    return r;
  }
  // The temporary name no longer exists after the replacement; clearing it leaves the destructor
  // nothing to erase.
  temporaire_.clear();
  return {};
}

Resultat<void> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets, bool prive) {
  auto f = FichierAtomique::creer(cible, prive);
  if (!f) return f.err();
  if (auto r = f->ecrire(octets); !r) return r;
  return f->valider();
}

}  // namespace korvan
