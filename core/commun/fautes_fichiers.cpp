/*
 * Keeps one process-wide injector behind a mutex. The lock is held while the injector runs, so an
 * injector must not call either public function itself.
 */
#include "core/commun/fautes_fichiers.h"

#include <mutex>

namespace korvan {
namespace {

std::mutex& mutexInjecteur() {
  static std::mutex m;
  return m;
}
InjecteurFichiers& injecteur() {
  static InjecteurFichiers i;
  return i;
}

}  // namespace

void poserInjecteurFichiers(InjecteurFichiers i) {
  std::lock_guard verrou(mutexInjecteur());
  injecteur() = std::move(i);
}

int fauteInjectee(OperationFichier operation) {
  std::lock_guard verrou(mutexInjecteur());
  return injecteur() ? injecteur()(operation) : 0;
}

}  // namespace korvan
