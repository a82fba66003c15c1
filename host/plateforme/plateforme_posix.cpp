/*
 * Reads environment variables, finds the temporary directory and opens targets with xdg-open,
 * through one stateless object built on the first call to plateformeSysteme() and shared by all
 * callers.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "host/plateforme/plateforme.h"

extern char** environ;

namespace korvan {
namespace {

class PlateformeLinux final : public Plateforme {
 public:
  std::optional<std::string> variable(std::string_view nom) const override {
    const char* v = std::getenv(std::string(nom).c_str());
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::string(v);
  }

  std::filesystem::path dossierTemporaire() const override {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : p;
  }

  Resultat<void> ouvrirAvecProgrammeParDefaut(const std::string& cible) const override {
    std::string programme = "xdg-open";
    // The vector must end with a null pointer. The target stays a single argument, so spaces or
    // shell characters in it do not split or expand it in this call.
    std::vector<char*> argv{programme.data(), const_cast<char*>(cible.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, programme.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number instead of setting errno, so rc is the value to
    // describe.
    if (rc != 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(rc));
    // Le programme lancé vit sa vie ; on le récolte pour ne pas laisser de zombie.
    std::thread([pid] {
      int statut = 0;
      while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return {};
  }
};

}  // namespace

Plateforme& plateformeSysteme() {
  static PlateformeLinux plateforme;
  return plateforme;
}

}  // namespace korvan
